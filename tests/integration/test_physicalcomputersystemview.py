"""The physicalcomputersystemview target against the simulator: show and
enumerate in text and JSON, the verbose rows, numbers beyond 32 bits, and
every refusal of the target frame."""
import json
import os
import unittest

from dashsim_run import DESKTOP, SharedSimulatorCase, login_options, simulator
from vantrel_run import run

PAD = " " * 48

ROWS = ("Physical Computer System View Instance 0\n"
        "Instance ID                                   : DASHSIM:PhysicalComputerSystemView\n"
        "FRU Info Supported                            : No\n"
        "Tag                                           : Chassis-0\n"
        "Manufacturer                                  : Norvex\n"
        "Model                                         : Desktop 7010\n"
        "SKU                                           : 7010-MT-EU\n"
        "Serial Number                                 : DSK7010X01\n"
        "Version                                       : A01\n"
        "Part Number                                   : 7010-MT\n"
        "Number Of Processors                          : 2\n"
        "Number Of Processor Cores                     : 8\n"
        "Number Of Processor Threads                   : 16\n"
        "Processor Family                              : Intel(R) Core(TM) i7 processor\n"
        "Processor Current Clock Speed                 : 3600\n"
        "Processor Max Clock Speed                     : 4900\n"
        "Memory Block Size                             : 1\n"
        "Memory Number Of Blocks                       : 8589934592\n"
        "Memory Consumable Blocks                      : 8589934592\n"
        "Current BIOS Major Version                    : 1\n"
        "Current BIOS Minor Version                    : 21\n"
        "Current BIOS Revision Number                  : 0\n"
        "Current BIOS Version String                   : 1.21.0\n"
        "Current Management Firmware Major Version     : 3\n"
        "Current Management Firmware Minor Version     : 4\n"
        "Current Management Firmware Revision Number   : 1\n"
        "Current Management Firmware Element Name      : Management controller firmware\n"
        "Current Management Firmware Version String    : 3.4.1\n"
        "OS Type                                       : Debian 64-Bit\n"
        "OS Enabled State                              : Enabled\n"
        "OS Version                                    : 12\n"
        "Enabled State                                 : Enabled\n"
        "Requested State                               : Not Applicable\n"
        "Power Utilization Modes Supported             : See Vector\n"
        "Power Utilization Mode                        : Dynamic\n"
        "Power Allocation Limit                        : 260000\n"
        "One Time Boot Source                          : 1\n"
        "Other Identifying Info                        : 4c4c4544-0042-3510-8052-b4c04f4e3232,\n"
        + PAD + "Desktop 7010:DSK7010X01\n"
        "Identifying Descriptions                      : CIM:GUID,\n"
        + PAD + "CIM:Model:SerialNumber\n"
        "Dedicated                                     : Desktop\n"
        "Operational Status                            : OK\n"
        "Health State                                  : OK\n"
        "Numeric Sensor ElementName                    : CPU temperature,\n"
        + PAD + "12V rail,\n" + PAD + "CPU fan speed,\n" + PAD + "System fan speed\n")

# The lists after the sensor names, each label with its first entry, in print order.
LIST_HEADS = [
    "Numeric Sensor Enabled State                  : Enabled,",
    "Numeric Sensor Context                        : CPU 0,",
    "Numeric Sensor Health State                   : OK,",
    "Numeric Sensor Current State                  : Normal,",
    "Numeric Sensor Primary Status                 : OK,",
    "Numeric Sensor Base Units                     : Degrees C,",
    "Numeric Sensor Unit Modifier                  : 0,",
    "Numeric Sensor Rate Units                     : None,",
    "Numeric Sensor Current Reading                : 46,",
    "Numeric Sensor Sensor Type                    : Temperature,",
    "Numeric Sensor Upper Threshold Non Critical   : 85,",
    "Numeric Sensor Upper Threshold Fatal          : 100,",
    "Numeric Sensor Upper Threshold Critical       : 95,",
    "Numeric Sensor Lower Threshold Critical       : 0,",
    "Numeric Sensor Lower Threshold Fatal          : 0,",
    "Numeric Sensor Lower Threshold Non Critical   : 0,",
    "Log Instance ID                               : DASHSIM:RecordLog:System",
    "Log Max Number Of Records                     : 512",
    "Log Current Number Of Records                 : 3",
    "Log OverWrite Policy                          : Wraps When Full",
    "Log State                                     : Not Applicable",
    "Structured Boot String                        : CIM:Hard-Disk:1,",
    "Persistent Boot Config Order                  : 0,",
]


def labelled_lines(text):
    return [line for line in text.splitlines() if line and not line.startswith(" ")]


class PhysicalComputerSystemViewTest(SharedSimulatorCase, unittest.TestCase):
    json = SharedSimulatorCase.json_request

    def test_show_prints_the_record(self):
        result = self.text("-t", "physicalcomputersystemview[0]", "SHOW")
        self.assertEqual(result.returncode, 0, result.stderr)
        text = result.stdout.strip("\n") + "\n"
        self.assertTrue(text.startswith(ROWS), text)
        heads = labelled_lines(text[len(ROWS):])
        self.assertEqual(heads, LIST_HEADS)
        self.assertIn("Numeric Sensor Unit Modifier                  : 0,\n"
                      + PAD + "-3,\n" + PAD + "0,\n" + PAD + "0\n", text)
        self.assertTrue(text.endswith("Persistent Boot Config Order                  : 0,\n"
                                      + PAD + "1,\n" + PAD + "2\n"), text)

    def test_verbose_shows_what_the_instance_lacks(self):
        result = self.text("-v", "1", "-t", "physicalcomputersystemview[0]", "show")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("Current BIOS Revision Number                  : 0\n"
                      "Current BIOS Build Number                     : N/A\n", result.stdout)
        self.assertIn("Other Dedicated Descriptions                  : N/A\n", result.stdout)
        # Every entry is empty: dropped at level 0, printed as it is here.
        self.assertIn("Numeric Sensor Other Sensor Type Description  : ,\n" + PAD + ",\n", result.stdout)
        self.assertNotIn("Numeric Sensor Other Sensor Type Description", self.text(
            "-t", "physicalcomputersystemview[0]", "show").stdout)

    def test_every_instance_and_the_listing(self):
        every = self.text("-t", "physicalcomputersystemview[*]", "show")
        self.assertEqual(every.returncode, 0, every.stderr)
        self.assertIn("\nPhysical Computer System View Instance -2\nInstance ID ", every.stdout)
        listed = self.text("enumerate", "physicalcomputersystemview")
        self.assertEqual(listed.returncode, 0, listed.stderr)
        self.assertEqual(listed.stdout.lstrip("\n"),
                         self.text("-t", "physicalcomputersystemview[0]", "show").stdout.lstrip("\n"))

    def test_json_record_and_collection(self):
        result, record = self.json(["show"], target="physicalcomputersystemview[0]")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(record["@odata.id"],
                         "/DASH/v1/PhysicalComputerSystemViewCollection/PhysicalComputerSystemView")
        self.assertEqual(record["@odata.type"], "#PhysicalComputerSystemView.v1_0_0.PhysicalComputerSystemView")
        self.assertEqual(record["Name"], "PhysicalComputerSystemView")
        self.assertEqual(record["InstanceNumber"], 0)
        self.assertEqual(record["FRUInfoSupported"], "No")
        self.assertEqual(record["ProcessorFamily"], "Intel(R) Core(TM) i7 processor")
        self.assertEqual(record["MemoryNumberOfBlocks"], 8589934592)
        self.assertEqual(record["PowerAllocationLimit"], 260000)
        self.assertEqual(record["NumberOfProcessorThreads"], 16)
        self.assertEqual(record["CurrentBIOSBuildNumber"], "N/A")
        self.assertEqual(record["OtherDedicatedDescriptions"], "N/A")
        self.assertEqual(record["PowerUtilizationModesSupported"], ["Dynamic", "Static"])
        self.assertEqual(record["NumericSensorUnitModifier"], ["0", "-3", "0", "0"])
        self.assertEqual(record["NumericSensorOtherSensorTypeDescription"], ["", "", "", ""])
        self.assertEqual(record["PersistentBootConfigOrder"], ["0", "1", "2"])
        self.assertEqual(record["LogMaxNumberOfRecords"], ["512"])
        self.assertNotIn("@odata.context", record)
        self.assertEqual(len(record), 73)
        result, collection = self.json(["enumerate", "physicalcomputersystemview"])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(collection["@odata.id"], "/DASH/v1/PhysicalComputerSystemViewCollection")
        self.assertEqual(collection["Name"], "PhysicalComputerSystemView Collection")
        self.assertEqual(collection["Members"], [record])

    def test_numbers_at_the_ends_of_their_ranges(self):
        with open(DESKTOP) as f:
            fixture = json.load(f)
        view = fixture["namespaces"]["root/cimv2"]["CIM_PhysicalComputerSystemView"][0]
        view.update(MemoryNumberOfBlocks=2**64 - 1, PowerAllocationLimit=2**63, ProcessorMaxClockSpeed=2**32 - 1,
                    LogMaxNumberOfRecords=[0, 2**64 - 1], NumericSensorCurrentReading=[-2**31, 2**31 - 1])
        path = os.path.join(self.tmp.name, "ends.json")
        with open(path, "w") as f:
            json.dump(fixture, f)
        with simulator(fixture=path) as port:
            shown = run(*login_options(port), "-t", "physicalcomputersystemview[0]", "show").stdout
        self.assertIn("Processor Max Clock Speed                     : 4294967295\n", shown)
        self.assertIn("Memory Number Of Blocks                       : 18446744073709551615\n", shown)
        self.assertIn("Power Allocation Limit                        : 9223372036854775808\n", shown)
        self.assertIn("Numeric Sensor Current Reading                : -2147483648,\n" + PAD + "2147483647\n", shown)
        self.assertIn("Log Max Number Of Records                     : 0,\n" + PAD + "18446744073709551615\n", shown)

    def test_refusals(self):
        rows = [
            (["-t", "physicalcomputersystemview[5]", "show"],
             "No matching instance found in 'physicalcomputersystemview[5]'\n"),
            (["-t", "physicalcomputersystemview[0]", "enumerate", "fan"], "Invalid command 'enumerate'\n"),
            (["-t", "physicalcomputersystemview[0]/fan[0]", "show"], "Invalid target path at 'fan[0]'\n"),
        ]
        for args, message in rows:
            with self.subTest(args=args):
                result = self.text(*args)
                self.assertEqual(result.stderr, message)
                self.assertEqual(result.returncode, 255)
        helped = self.text("-t", "physicalcomputersystemview[0]")
        self.assertEqual(helped.returncode, 255)
        self.assertIn("Allowed commands:\n\tshow\n", helped.stdout)
        result, answer = self.json([], target="physicalcomputersystemview[0]")
        self.assertEqual(result.returncode, 255)
        self.assertEqual(answer["ErrorMessage"], "Invalid Command")
        result, answer = self.json(["show"], target="physicalcomputersystemview[3]")
        self.assertEqual(result.returncode, 255)
        self.assertEqual(answer["ErrorMessage"], "No matching instance found in 'physicalcomputersystemview[3]'")


if __name__ == "__main__":
    unittest.main()
