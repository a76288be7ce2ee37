"""The memory and battery targets against the simulator: show and enumerate
in text and JSON, the walks below memory and below a computer system, the
battery's state commands and what they change, and the refusals of the
target frame."""
import json
import os
import tempfile
import unittest

from dashsim_run import SharedSimulatorCase, login_json, login_options, simulator
from vantrel_run import run


class MemoryTest(SharedSimulatorCase, unittest.TestCase):
    json = SharedSimulatorCase.json_request

    def test_show_prints_the_record(self):
        expected = ("Memory Instance 0\n"
                    "Element Name                : System memory\n"
                    "Device ID                   : SystemMemory\n"
                    "Health State                : OK\n"
                    "Requested State             : Not Applicable\n"
                    "Access Type                 : Read/Write Supported\n"
                    "Total Memory                : 8.000 GB\n"
                    "Available Memory            : 6.000 GB\n"
                    "Is Volatile Memory          : Yes\n")
        for target in ("memory[0]", "computersystem[0]/memory[0]"):
            with self.subTest(target=target):
                result = self.text("-t", target, "Show")
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout.strip("\n") + "\n", expected)
        verbose = self.text("-v", "1", "-t", "memory[0]", "show")
        self.assertIn("Health State                : OK\nEnabled State               : Enabled\n", verbose.stdout)
        listed = self.text("enumerate", "memory")
        self.assertEqual(listed.returncode, 0, listed.stderr)
        self.assertEqual(listed.stdout.count("\nMemory Instance "), 1)
        self.assertIn("Total Memory                : 8.000 GB\n", listed.stdout)

    def test_the_assets_that_realise_it(self):
        first = self.text("-t", "memory[0]/asset[0]", "show")
        self.assertEqual(first.returncode, 0, first.stderr)
        self.assertIn("\nAsset Instance 0\nElement Name                : DIMM 0\n", first.stdout)
        second = self.text("-t", "memory[0]/asset[1]", "show")
        self.assertIn("Tag                         : DIMM1\n", second.stdout)
        every = self.text("-t", "memory[0]", "ENUMERATE", "Asset")
        self.assertEqual(every.returncode, 0, every.stderr)
        self.assertIn("Tag                         : Chassis-0\n", every.stdout,
                      "the listing is the system's, not the memory's")
        self.assertIn("Tag                         : DIMM1\n", every.stdout)

    def test_json_record_and_collection(self):
        result, record = self.json(["show"], target="memory[0]")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(record, {
            "@odata.id": "/DASH/v1/MemoryCollection/Memory", "@odata.type": "#Memory.v1_0_0.Memory",
            "Name": "Memory", "ElementName": "System memory", "DeviceID": "SystemMemory", "HealthState": "OK",
            "EnabledState": "Enabled", "RequestedState": "Not Applicable", "AccessType": "Read/Write Supported",
            "TotalMemory": "8.000 GB", "AvailableMemory": "6.000 GB", "IsVolatileMemory": "Yes",
            "InstanceNumber": 0})
        result, collection = self.json(["enumerate", "memory"])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(collection["@odata.id"], "/DASH/v1/MemoryCollection")
        self.assertEqual([m["DeviceID"] for m in collection["Members"]], ["SystemMemory"])
        result, asset = self.json(["show"], target="memory[0]/asset[1]")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(asset["MemoryBankLabel"], "BANK 1")

    def test_refusals(self):
        rows = [
            (["-t", "memory[3]", "show"], "No matching instance found in 'memory[3]'\n"),
            (["-t", "computersystem[0]/memory[1]", "show"], "No matching instance found in 'memory[1]'\n"),
            (["-t", "memory[0]/asset[3]", "show"], "No matching instance found in 'asset[3]'\n"),
            (["-t", "memory[0]/asset", "show"], "Invalid instance number in 'asset'\n"),
            (["-t", "memory[0]/sensor[0]", "show"], "Invalid target path at 'sensor[0]'\n"),
            (["-t", "memory[0]", "enumerate", "processor"], "Invalid request to enumerate 'processor'\n"),
            (["-t", "memory[0]", "enumerate"], "enumerate needs to be followed by the type\n"),
            (["-t", "memory[0]", "resize"], "Invalid command 'resize'\n"),
        ]
        for args, message in rows:
            with self.subTest(args=args):
                result = self.text(*args)
                self.assertEqual(result.stderr, message)
                self.assertEqual(result.returncode, 255)
        result, answer = self.json(["show"], target="memory[3]")
        self.assertEqual(result.returncode, 255)
        self.assertEqual(answer["ErrorMessage"], "No matching instance found in 'memory[3]'")


class BatteryShowTest(SharedSimulatorCase, unittest.TestCase):
    json = SharedSimulatorCase.json_request

    def test_show_prints_the_record(self):
        result = self.text("-t", "battery[0]", "show")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.strip("\n") + "\n",
                         "Battery Instance 0\n"
                         "Element Name                : Main battery\n"
                         "Device ID                   : Battery0\n"
                         "Requested State             : Not Applicable\n"
                         "Chemistry                   : Lithium-ion\n"
                         "Design Voltage              : 11400 mV\n"
                         "Estimated Run Time          : 245 min\n"
                         "Estimated Charge Remaining  : 88%\n"
                         "Battery Status              : AC Power\n"
                         "Charging Status             : Charging\n"
                         "Health State                : OK\n"
                         "Enabled State               : Enabled\n"
                         "Operational State           : OK\n"
                         "Max Recharge Count          : 1000\n"
                         "Recharge Count              : 212\n"
                         "Expected Life               : 1440\n"
                         "Remaining Capacity          : 46024\n"
                         "Time To Full Recharge       : 35\n"
                         "Max Recharge Time           : 150\n")

    def test_a_battery_that_reports_little(self):
        quiet = self.text("-t", "battery[1]", "show")
        self.assertEqual(quiet.returncode, 0, quiet.stderr)
        self.assertIn("Chemistry                   : Lithium coin cell\n", quiet.stdout)
        self.assertIn("Charging Status             : Idle\n", quiet.stdout,
                      "an unknown battery status leaves the charging status as reported")
        self.assertNotIn("Battery Status", quiet.stdout)
        self.assertNotIn("Max Recharge Count", quiet.stdout)
        verbose = self.text("-v", "1", "-t", "battery[1]", "show")
        self.assertIn("Battery Status              : Unknown\n", verbose.stdout)
        self.assertIn("Max Recharge Count          : N/A\n", verbose.stdout)
        self.assertIn("Operational State           : N/A\n", verbose.stdout)

    def test_json_record_and_collection(self):
        result, record = self.json(["show"], target="battery[1]")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(record["@odata.id"], "/DASH/v1/BatteryCollection/Battery")
        self.assertEqual(record["@odata.type"], "#Battery.v1_0_0.Battery")
        self.assertEqual(record["BatteryStatus"], "Unknown")
        self.assertEqual(record["ChargingStatus"], "Idle")
        self.assertEqual(record["OperationalState"], "N/A")
        self.assertEqual(record["MaxRechargeCount"], "N/A")
        self.assertEqual(record["DesignVoltage"], "3000 mV")
        self.assertEqual(record["InstanceNumber"], 1)
        result, collection = self.json(["enumerate", "battery"])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(collection["@odata.id"], "/DASH/v1/BatteryCollection")
        self.assertEqual([m["DeviceID"] for m in collection["Members"]], ["Battery0", "Battery1"])
        self.assertEqual(collection["Members"][0]["RemainingCapacity"], 46024)
        listed = self.text("enumerate", "battery")
        self.assertEqual(listed.returncode, 0, listed.stderr)
        self.assertEqual(listed.stdout.count("\nBattery Instance "), 2)

    def test_refusals(self):
        rows = [
            (["-t", "battery[2]", "show"], "No matching instance found in 'battery[2]'\n"),
            (["-t", "battery[0]", "Enable"], "Invalid command 'Enable'\n"),
            (["-t", "battery[0]", "DISABLE"], "Invalid command 'DISABLE'\n"),
            (["-t", "battery[0]/asset[0]", "show"], "Invalid target path at 'asset[0]'\n"),
        ]
        for args, message in rows:
            with self.subTest(args=args):
                result = self.text(*args)
                self.assertEqual(result.stderr, message)
                self.assertEqual(result.returncode, 255)
        helped = self.text("-t", "battery[0]")
        self.assertEqual(helped.returncode, 255)
        self.assertIn("recharge", helped.stdout)


class BatteryStateTest(unittest.TestCase):
    """Each test on a simulator of its own: the commands change the battery."""

    def setUp(self):
        self.context = simulator()
        self.port = self.context.__enter__()
        self.addCleanup(self.context.__exit__, None, None, None)

    def text(self, *args):
        return run(*login_options(self.port), *args)

    def state_of(self, index):
        shown = self.text("-v", "1", "-t", "battery[%d]" % index, "show")
        rows = dict(line.split(" : ", 1) for line in shown.stdout.splitlines() if " : " in line)
        return rows["Enabled State              "].strip(), rows["Requested State            "].strip()

    def test_each_command_changes_the_battery(self):
        for word, message, state in (("disable", "Battery Disabled successfully", ("Disabled", "Disabled")),
                                     ("enable", "Battery Enabled successfully", ("Enabled", "Enabled")),
                                     ("test", "Battery Tested successfully", ("In Test", "Test")),
                                     ("recharge", "Battery Recharged successfully", ("Enabled", "Reset"))):
            with self.subTest(word=word):
                result = self.text("-t", "battery[0]", word, "extra")
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout.strip(), message)
                self.assertEqual(self.state_of(0), state)

    def test_refused_changes(self):
        # The coin cell may only be switched off.
        tested = self.text("-v", "1", "-t", "battery[1]", "test")
        self.assertEqual(tested.returncode, 255)
        self.assertIn("Test Battery\n", tested.stderr)
        self.assertIn("Error: Function returned with failure : CIM_Battery::test : Invalid State Transition",
                      tested.stderr)
        recharged = self.text("-t", "battery[1]", "recharge")
        self.assertEqual((recharged.returncode, recharged.stderr),
                         (255, "Recharge Battery\nReason: Function returned with failure : "
                               "CIM_Battery::reset : Invalid State Transition\n"))
        enabled = self.text("-t", "battery[1]", "enable")
        self.assertEqual((enabled.returncode, enabled.stderr),
                         (255, "Error: Operation failed\nReason: Function returned with failure : "
                               "CIM_Battery::Enable : Invalid State Transition\n"))
        self.assertEqual(self.state_of(1), ("Enabled", "N/A"))

    def test_json_answers(self):
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "in.json")

            def request(target, words):
                with open(path, "w") as f:
                    json.dump({**login_json(self.port), "t": target, "Commands": words}, f)
                result = run("-ji", path)
                return result, json.loads(result.stdout)

            result, answer = request("battery[1]", ["disable"])
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(answer, {"ErrorCode": 0, "ErrorMessage": "Battery Disabled successfully",
                                      "VerboseMessage": ""})
            self.assertEqual(self.state_of(1), ("Disabled", "Disabled"))
            result, answer = request("battery[1]", ["test"])
            self.assertEqual(result.returncode, 255)
            self.assertEqual(answer["ErrorMessage"], "Test Battery")
            self.assertEqual(answer["VerboseMessage"],
                             "Function returned with failure : CIM_Battery::test : Invalid State Transition")


if __name__ == "__main__":
    unittest.main()
