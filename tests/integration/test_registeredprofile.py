"""The registeredprofile target and the advertised-profile question against
the simulator, whose profiles live in the interop namespace."""
import unittest

from dashsim_run import SharedSimulatorCase


class RegisteredProfileTest(SharedSimulatorCase, unittest.TestCase):
    def test_show_and_enumerate(self):
        shown = self.text("-t", "registeredprofile[0]", "Show")
        self.assertEqual(shown.returncode, 0, shown.stderr)
        self.assertEqual(shown.stdout.strip("\n"),
                         "Registered Profile Instance 0\n"
                         "Registered Name             : Base Desktop and Mobile\n"
                         "Registered Organization     : DMTF\n"
                         "Registered Version          : 1.0.0\n"
                         "Instance ID                 : DMTF:BaseDesktopandMobile\n"
                         "Advertise Types             : Not Advertised")
        listed = self.text("enumerate", "registeredprofile")
        self.assertEqual(listed.returncode, 0, listed.stderr)
        self.assertGreater(listed.stdout.count("Registered Profile Instance "), 10)
        refused = self.text("-t", "registeredprofile[0]", "isadvertised")
        self.assertEqual(refused.stderr, "Invalid command 'isadvertised'\n")
        self.assertEqual(refused.returncode, 255)

    def test_json_record(self):
        result, record = self.json_request(["show"], target="registeredprofile[1]")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(record["@odata.id"], "/DASH/v1/RegisteredProfileCollection/RegisteredProfile")
        self.assertEqual(record["RegisteredName"], "Power State Management")
        self.assertEqual(record["AdvertiseTypes"], ["Not Advertised"])
        self.assertEqual(record["ImplementedFeatures"], "N/A")
        self.assertEqual(record["InstanceNumber"], 1)

    def test_is_advertised(self):
        rows = [
            (["Base Desktop and Mobile"], "basedesktopandmobile profile is advertised"),
            (["Power State Management Profile", "1.0.2"], "powerstatemanagement profile is advertised at 1.0.2"),
            (["Boot Control Profile", "9.9"], "bootcontrol profile is not advertised at 9.9"),
        ]
        for words, answer in rows:
            with self.subTest(words=words):
                result = self.text("registeredprofile", "isadvertised", *words)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout.strip("\n"), answer)
        usage = self.text("registeredprofile", "isadvertised")
        self.assertEqual(usage.returncode, 255)
        self.assertIn("Usage : registeredprofile isadvertised", usage.stdout)


if __name__ == "__main__":
    unittest.main()
