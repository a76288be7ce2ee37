"""The fan and power-supply targets against the simulator: show and
enumerate in text and JSON, the fan below a processor and below a computer
system, the refusals of the target frame, and a listing that survives a
refused sensor request."""
import unittest

from dashsim_run import SharedSimulatorCase, login_options, simulator
from vantrel_run import run

CPU_FAN = ("Fan Instance 0\n"
           "Element Name                : CPU fan\n"
           "Device ID                   : Fan0\n"
           "Health State                : OK\n"
           "Is Variable Speed           : Yes\n"
           "Desired Speed               : 1450\n"
           "Is Active Cooling           : Yes\n"
           "Enabled State               : Enabled\n"
           "Requested State             : Not Applicable\n"
           "Operational State           : OK\n")


class FanPowerSupplyTest(SharedSimulatorCase, unittest.TestCase):
    json = SharedSimulatorCase.json_request

    def test_fan_show_from_the_root_a_processor_and_a_system(self):
        for path in ("fan[0]", "processor[0]/fan[0]", "computersystem[0]/fan[0]"):
            with self.subTest(path=path):
                result = self.text("-t", path, "Show", "extra")
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout.strip("\n") + "\n", CPU_FAN)
        second = self.text("-t", "computersystem[0]/fan[1]", "show")
        self.assertIn("\nFan Instance 1\nElement Name                : System fan\n", second.stdout)
        self.assertIn("Is Variable Speed           : No\n", second.stdout)
        every = self.text("-t", "fan[*]", "show")
        self.assertEqual(every.returncode, 0, every.stderr)
        self.assertIn("\nFan Instance -2\nElement Name                : CPU fan\n", every.stdout)

    def test_power_supply_show_hides_what_the_spare_does_not_report(self):
        result = self.text("-t", "powersupply[0]", "show")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.strip("\n") + "\n",
                         "Power supply Instance 0\n"
                         "Element Name                : Power supply\n"
                         "Device ID                   : PSU0\n"
                         "Requested State             : Not Applicable\n"
                         "Health State                : OK\n"
                         "Enabled State               : Enabled\n"
                         "Total Power                 : 260000\n"
                         "Operational State           : OK\n")
        spare = self.text("-v", "1", "-t", "powersupply[1]", "show")
        self.assertEqual(spare.returncode, 0, spare.stderr)
        self.assertIn("Enabled State               : Disabled\n"
                      "Total Power                 : N/A\n"
                      "Operational State           : N/A\n", spare.stdout)

    def test_the_part_that_realises_a_fan_or_power_supply(self):
        cases = [("fan[0]/asset[0]", "Element Name                : CPU fan assembly\n", "Package Type                : Fan\n"),
                 ("powersupply[0]/asset[0]", "Element Name                : Power supply module\n",
                  "Package Type                : Power Supply\n")]
        for path, name, kind in cases:
            with self.subTest(path=path):
                result = self.text("-t", path, "show")
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertIn("Asset Instance 0\n" + name, result.stdout)
                self.assertIn(kind, result.stdout)
        nothing = self.text("-t", "fan[1]/asset[0]", "show")
        self.assertEqual(nothing.returncode, 255)
        self.assertIn("No matching instance found in 'asset[0]'", nothing.stderr)

    def test_listings_in_text(self):
        fans = self.text("enumerate", "fan")
        self.assertEqual(fans.returncode, 0, fans.stderr)
        self.assertEqual(fans.stdout.count("\nFan Instance "), 2)
        self.assertIn("Device ID                   : Fan1\n", fans.stdout)
        for path in ("processor[0]", "computersystem[0]"):
            with self.subTest(path=path):
                below = self.text("-t", path, "enumerate", "fan")
                self.assertEqual(below.stdout, fans.stdout, "the system's fans, not those of the target")
        supplies = self.text("enumerate", "powersupply")
        self.assertEqual(supplies.returncode, 0, supplies.stderr)
        self.assertEqual(supplies.stdout.count("\nPower supply Instance "), 2)
        self.assertIn("Element Name                : Spare power supply\n", supplies.stdout)

    def test_json_records_and_collections(self):
        result, fan = self.json(["show"], target="processor[0]/fan[0]")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(fan, {"@odata.id": "/DASH/v1/FanCollection/Fan", "@odata.type": "#Fan.v1_0_0.Fan",
                               "Name": "Fan", "ElementName": "CPU fan", "DeviceID": "Fan0", "HealthState": "OK",
                               "IsVariableSpeed": "Yes", "DesiredSpeed": 1450, "IsActiveCooling": "Yes",
                               "EnabledState": "Enabled", "RequestedState": "Not Applicable",
                               "OperationalState": ["OK"], "InstanceNumber": 0})
        result, supply = self.json(["show"], target="powersupply[1]")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(supply["Name"], "Power Supply")
        self.assertEqual(supply["@odata.id"], "/DASH/v1/PowerSupplyCollection/PowerSupply")
        self.assertEqual(supply["TotalPower"], "N/A")
        self.assertEqual(supply["OperationalState"], "N/A")
        self.assertEqual(supply["InstanceNumber"], 1)
        for word, header, count in (("fan", "Fan Collection", 2), ("powersupply", "Power Supply Collection", 2)):
            with self.subTest(word=word):
                result, collection = self.json(["enumerate", word])
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(collection["Name"], header)
                self.assertEqual([m["InstanceNumber"] for m in collection["Members"]], list(range(count)))
        result, collection = self.json(["enumerate", "powersupply"])
        self.assertEqual(collection["Members"][0]["TotalPower"], 260000)
        for target in ("fan[0]", "powersupply[0]"):
            result, answer = self.json([], target=target)
            self.assertEqual(result.returncode, 255)
            self.assertEqual(answer["ErrorMessage"], "Invalid Command")
        result, answer = self.json(["show"], target="fan[7]")
        self.assertEqual(result.returncode, 255)
        self.assertEqual(answer["ErrorMessage"], "No matching instance found in 'fan[7]'")

    def test_refusals(self):
        rows = [
            (["-t", "fan[2]", "show"], "No matching instance found in 'fan[2]'\n"),
            (["-t", "powersupply[2]", "show"], "No matching instance found in 'powersupply[2]'\n"),
            (["-t", "processor[1]/fan[0]", "show"], "No matching instance found in 'fan[0]'\n"),
            (["-t", "computersystem[0]/fan[2]", "show"], "No matching instance found in 'fan[2]'\n"),
            (["-t", "fan[0]/asset", "show"], "Invalid instance number in 'asset'\n"),
            (["-t", "fan[0]/sensor[0]", "show"], "Invalid target path at 'sensor[0]'\n"),
            (["-t", "powersupply[0]/fan[0]", "show"], "Invalid target path at 'fan[0]'\n"),
            (["-t", "fan[0]", "ENUMERATE", "asset"], "Invalid command 'ENUMERATE'\n"),
            (["-t", "fan[0]", "enumerate", "Asset"], "Invalid request to enumerate 'Asset'\n"),
            (["-t", "fan[0]", "enumerate"], "enumerate needs to be followed by the type\n"),
            (["-t", "powersupply[0]", "status"], "Invalid command 'status'\n"),
            (["-t", "powersupply[0]", "Enumerate", "disk"], "Invalid request to enumerate 'disk'\n"),
        ]
        for args, message in rows:
            with self.subTest(args=args):
                result = self.text(*args)
                self.assertEqual(result.stderr, message)
                self.assertEqual(result.returncode, 255)
        # The power supply takes both words in any case: the system's asset list.
        listed = self.text("-t", "powersupply[0]", "ENUMERATE", "ASSET")
        self.assertNotIn("Invalid", listed.stderr)


class FanFaultTest(unittest.TestCase):
    def test_a_refused_sensor_request_costs_no_fan_its_record(self):
        # A sensor the system will not fetch again: the walk's copy is read.
        with simulator("--fault-on", "CIM_NumericSensor/Get=wsa:DestinationUnreachable") as port:
            result = run(*login_options(port), "enumerate", "fan")
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(result.stdout.count("\nFan Instance "), 2)
            shown = run(*login_options(port), "-t", "fan[0]", "show")
            self.assertEqual(shown.stdout.strip("\n") + "\n", CPU_FAN)
        # A fetch that failed (the listing's one enumeration of the sensors' data, then each sensor's own
        # fetch): every fan is still shown, and the command says what it could not read.
        with simulator("--fault-on", "CIM_NumericSensor/Get", "--fault-on", "CIM_NumericSensor/Enumerate") as port:
            result = run(*login_options(port), "enumerate", "fan")
            self.assertEqual(result.returncode, 255)
            self.assertEqual(result.stdout.count("\nFan Instance "), 2)
            self.assertEqual(result.stderr, "Error: could not read CIM_NumericSensor\nReason: wsman:InternalError "
                                            "(Fault injected for CIM_NumericSensor/Get.)\n")

    def test_no_fan_and_no_power_supply_when_the_system_refuses_the_lists(self):
        with simulator("--fault-on", "CIM_Fan/Enumerate", "--fault-on", "CIM_PowerSupply/Enumerate") as port:
            fan = "Reason: wsman:InternalError (Fault injected for CIM_Fan/Enumerate.)\n"
            supply = "Reason: wsman:InternalError (Fault injected for CIM_PowerSupply/Enumerate.)\n"
            for words, message in ((["enumerate", "fan"], "Fan(s) not found\n" + fan),
                                   (["-t", "computersystem[0]", "enumerate", "fan"], "Fan(s) not found\n" + fan),
                                   (["enumerate", "powersupply"], "PowerSupply(s) not found\n" + supply),
                                   (["-t", "fan[0]", "show"], "No matching instance found in 'fan[0]'\n" + fan)):
                with self.subTest(words=words):
                    result = run(*login_options(port), *words)
                    self.assertEqual((result.returncode, result.stderr), (255, message))


if __name__ == "__main__":
    unittest.main()
