"""The indicatorled target against the simulator: show with the LED's
capabilities and enumerate (without them) in text and JSON, and the
refusals of the target frame: it never changes the LED."""
import unittest

from dashsim_run import SharedSimulatorCase


class IndicatorLEDTest(SharedSimulatorCase, unittest.TestCase):
    json = SharedSimulatorCase.json_request

    def test_show_prints_the_record_with_capabilities(self):
        result = self.text("-t", "indicatorled[0]", "show")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.strip("\n") + "\n",
                         "Indicator LED Instance0\n"
                         "Name                                          : Power LED\n"
                         "ElementName                                   : Power light\n"
                         "DefaultActivationState                        : Lit\n"
                         "ActivationState                               : Lit\n"
                         "ControlMode                                   : Automatic\n"
                         "Color                                         : Other\n"
                         "OtherColorDescription                         : Amber/Green\n"
                         "EnabledState                                  : Enabled\n"
                         "HealthState                                   : OK\n"
                         "Supported Activation States                   : Lit,\n"
                         "                                                Blinking,\n"
                         "                                                Off\n"
                         "Indicated Conditions                          : Powered On,\n"
                         "                                                Attention\n"
                         "Supported Control Modes                       : Automatic,\n"
                         "                                                Manual\n"
                         "Supported Colors                              : Other,\n"
                         "                                                Green\n"
                         "Other Supported Color Descriptions            : Amber\n"
                         "Supported Control Patterns                    : 1Hz blink\n")

    def test_led_without_capabilities(self):
        quiet = self.text("-t", "indicatorled[1]", "show")
        self.assertEqual(quiet.returncode, 0, quiet.stderr)
        self.assertTrue(quiet.stdout.lstrip("\n").startswith("Indicator LED Instance1\nElementName "), quiet.stdout)
        self.assertNotIn("Supported", quiet.stdout)
        self.assertNotIn("Name                                          :", quiet.stdout)
        verbose = self.text("-v", "1", "-t", "indicatorled[1]", "show")
        self.assertIn("Name                                          : N/A\n", verbose.stdout)
        self.assertIn("Supported Colors                              : N/A\n", verbose.stdout)
        self.assertIn("Other Supported Indicated Condition Descriptions: N/A\n", verbose.stdout)
        result, record = self.json(["show"], target="indicatorled[1]")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(record["Name"], "N/A")
        self.assertEqual(record["Color"], "Blue")
        self.assertEqual(record["ActivationState"], "Off")
        for key in ("SupportedActivationStates", "OtherSupportedIndicatedConditionDescriptions",
                    "SupportedControlModes", "SupportedColors", "OtherSupportedColorDescriptions",
                    "SupportedControlPatterns"):
            self.assertEqual(record[key], "N/A", key)
        self.assertEqual(record["InstanceNumber"], 1)

    def test_json_record_and_collection(self):
        result, record = self.json(["show"], target="indicatorled[0]")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(record["@odata.id"], "/DASH/v1/IndicatorLEDCollection/IndicatorLED")
        self.assertEqual(record["@odata.type"], "#IndicatorLED.v1_0_0.IndicatorLED")
        self.assertEqual(record["SupportedColors"], ["Other", "Green"])
        self.assertEqual(record["IndicatedConditions"], ["Powered On", "Attention"])
        self.assertEqual(record["OperationalStatus"], ["OK"])
        self.assertEqual(record["StatusDescriptions"], "N/A")
        result, collection = self.json(["enumerate", "indicatorled"])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(collection["@odata.id"], "/DASH/v1/IndicatorLEDCollection")
        self.assertEqual(collection["Name"], "Indicator LED Collection")
        members = collection["Members"]
        self.assertEqual([m["ElementName"] for m in members], ["Power light", "Identify light"])
        self.assertEqual(members[0]["SupportedColors"], "N/A", "the listing makes no association request")
        listed = self.text("enumerate", "indicatorled")
        self.assertEqual(listed.returncode, 0, listed.stderr)
        self.assertIn("\nIndicator LED Instance0\n", listed.stdout)
        self.assertIn("\nIndicator LED Instance1\n", listed.stdout)

    def test_refusals(self):
        rows = [
            (["-t", "indicatorled[2]", "show"], "No matching instance found in 'indicatorled[2]'\n"),
            (["-t", "indicatorled[0]", "blink"], "Invalid command 'blink'\n"),
            (["-t", "indicatorled[0]", "on"], "Invalid command 'on'\n"),
        ]
        for args, message in rows:
            with self.subTest(args=args):
                result = self.text(*args)
                self.assertEqual(result.stderr, message)
                self.assertEqual(result.returncode, 255)
        helped = self.text("-t", "indicatorled[0]")
        self.assertEqual(helped.returncode, 255)
        self.assertIn("\tshow\n", helped.stdout)
        result, answer = self.json([], target="indicatorled[0]")
        self.assertEqual(result.returncode, 255)
        self.assertEqual(answer["ErrorMessage"], "Invalid Command")
        still = self.text("-t", "indicatorled[0]", "show")
        self.assertIn("ActivationState                               : Lit\n", still.stdout)


if __name__ == "__main__":
    unittest.main()
