"""The operating-system, PCI device, platform watchdog and service processor
targets against the simulator: show and enumerate in text and JSON, and the
refusals of the target frame."""
import json
import os
import tempfile
import unittest

from dashsim_run import DESKTOP, SharedSimulatorCase, login_options, simulator
from vantrel_run import run

OPERATING_SYSTEM = ("\nOperating System Instance 0\n"
                    "Name                        : Debian GNU/Linux 12\n"
                    "OS Type                     : Debian 64-Bit\n"
                    "Enabled State               : Enabled\n"
                    "Requested State             : Not Applicable\n"
                    "Available Requested States  : Enabled,\n"
                    "                              Disabled,\n"
                    "                              Reset\n")

WATCHDOG = ("\nPlatformWatchdog Instance 0\n"
            "Element Name                : Platform watchdog\n"
            "Health State                : OK\n"
            "Enabled State               : Enabled\n"
            "Requested State             : Not Applicable\n"
            "Enabled Default             : Enabled\n"
            "Primary Owner Name          : IT department\n"
            "Start Mode                  : Automatic\n"
            "Action On Expiration        : System Reset\n"
            "Monitored Entity Type       : Operating System\n"
            "Enabled State               : Enabled\n"
            "Requested State             : Not Applicable\n"
            "Operational Status                            : OK\n"
            "Available Requested States                    : Enabled,\n"
            "                                                Disabled\n")


class OperatingSystemPCIWatchdogTest(SharedSimulatorCase, unittest.TestCase):
    json = SharedSimulatorCase.json_request

    def test_operating_system(self):
        result = self.text("-t", "operatingsystem[0]", "SHOW")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.strip("\n"), OPERATING_SYSTEM.strip("\n"))
        result, record = self.json(["show"], target="operatingsystem[0]")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(record, {"@odata.id": "/DASH/v1/OperatingSystemCollection/OperatingSystem",
                                  "@odata.type": "#OperatingSystem.v1_0_0.OperatingSystem",
                                  "Name": "Debian GNU/Linux 12", "OSType": "Debian 64-Bit",
                                  "EnabledState": "Enabled", "RequestedState": "Not Applicable",
                                  "TransitioningToState": "N/A",
                                  "AvailableRequestedStates": ["Enabled", "Disabled", "Reset"],
                                  "InstanceNumber": 0})

    def test_pci_device(self):
        result = self.text("-t", "pcidevice[0]", "show")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(result.stdout.lstrip("\n").startswith("PCI Device Instance 0\n"
                                                 "System Name                   : DASH-DESKTOP-01\n"
                                                 "Device ID                     : PCI:0000:01:00.0\n"), result.stdout)
        for row in ("PCI Device ID                 : 0x2484\n", "Vendor ID                     : 0x10de\n",
                    "Subsystem Vendor ID           : 4136\n", "Class Code                    : 3\n",
                    "Expansion ROM Base Address    : 4227858432\n", "Time Of Last Reset            : 2024/05/02 08:00:00\n",
                    "Base Address                  : 4026531840, 0\n", "Self Test Enabled             : True\n"):
            self.assertIn(row, result.stdout)
        self.assertIn("Base Address                  : 4026531840, 0\nOperational Status            : OK\n\n",
                      result.stdout, "an empty line closes the block")
        result, record = self.json(["show"], target="pcidevice[1]")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(record["@odata.id"], "/DASH/v1/PCIDeviceCollection/PCIDevice")
        self.assertEqual(record["@odata.type"], "#PCIDevice.v1_0_0.PCIDevice")
        self.assertEqual(record["Name"], "Ethernet controller")
        self.assertEqual(record["VendorID"], "0x8086")
        self.assertEqual(record["PCIDeviceID"], "0x15bc")
        self.assertEqual(record["SubsystemID"], "2423")
        self.assertEqual(record["FunctionNumber"], "6")
        self.assertEqual(record["InterruptPin"], "4")
        self.assertEqual(record["BaseAddress"], ["2684354560"])
        self.assertEqual(record["Capabilities"], ["PCI Power Management Supported",
                                                  "Message Signaled Interrupts Supported", "Supports PCIe"])
        self.assertEqual(record["SelfTestEnabled"], "N/A")
        self.assertEqual(record["StatusDescriptions"], "N/A")
        self.assertEqual(record["InstanceNumber"], 1)

    def test_platform_watchdog(self):
        result = self.text("-t", "platformwatchdog[0]", "show")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.strip("\n"), WATCHDOG.strip("\n"))
        result, record = self.json(["show"], target="platformwatchdog[0]")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(record["@odata.id"], "/DASH/v1/PlatformWatchdogCollection/PlatformWatchdog")
        self.assertEqual(record["Name"], "Watchdog0")
        self.assertEqual(record["ActionOnExpiration"], "System Reset")
        self.assertEqual(record["MonitoredEntityType"], "Operating System")
        self.assertEqual(record["OtherActionOnExpiration"], "N/A")
        self.assertEqual(record["StatusDescriptions"], "N/A")
        self.assertEqual(record["OperationalStatus"], ["OK"])

    def test_service_processor_shows_the_computer_system_record(self):
        # [*] keeps every controller and shows the first, numbered -2 as every target does.
        for target, number in (("serviceprocessor[0]", 0), ("serviceprocessor[*]", -2)):
            with self.subTest(target=target):
                result = self.text("-t", target, "show")
                self.assertEqual(result.returncode, 0, result.stderr)
                heading = "Service Processor Instance %d\n" % number
                self.assertTrue(result.stdout.lstrip("\n").startswith(heading), result.stdout)
                self.assertIn("\n\n" + heading, result.stdout, "an empty line opens the block")
                self.assertIn("DASH-MC-01", result.stdout)
                self.assertIn("Management Controller", result.stdout)
                result, record = self.json(["show"], target=target)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(record["Name"], "DASH-MC-01")
                self.assertEqual(record["@odata.id"], "/DASH/v1/ComputerSystemCollection/ComputerSystem")
                self.assertEqual(record["InstanceNumber"], number)
        result, record = self.json(["show"], target="serviceprocessor[0]")
        _, system = self.json(["show"], target="computersystem[1]")
        self.assertEqual(sorted(record), sorted(system), "the computer-system record's shape")
        self.assertEqual({k: v for k, v in record.items() if k != "InstanceNumber"},
                         {k: v for k, v in system.items() if k != "InstanceNumber"})

    def test_listings(self):
        rows = [("operatingsystem", "\nOperating System Instance ", "Operating System Collection", 1),
                ("pcidevice", "\nPCI Device Instance ", "PCI Device Collection", 2),
                ("platformwatchdog", "\nPlatformWatchdog Instance ", "Platform Watchdog Collection", 1),
                ("serviceprocessor", "\nService Processor Instance ", "Service Processor Collection", 1)]
        for word, heading, header, count in rows:
            with self.subTest(word=word):
                listed = self.text("enumerate", word)
                self.assertEqual(listed.returncode, 0, listed.stderr)
                self.assertEqual(listed.stdout.count(heading), count)
                result, collection = self.json(["enumerate", word])
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(collection["Name"], header)
                self.assertEqual([m["InstanceNumber"] for m in collection["Members"]], list(range(count)))
        _, processors = self.json(["enumerate", "serviceprocessor"])
        self.assertEqual(processors["Members"][0]["Name"], "DASH-MC-01")

    def test_refusals(self):
        rows = [
            (["-t", "operatingsystem[1]", "show"], "No matching instance found in 'operatingsystem[1]'\n"),
            (["-t", "pcidevice[2]", "show"], "No matching instance found in 'pcidevice[2]'\n"),
            (["-t", "platformwatchdog[1]", "show"], "No matching instance found in 'platformwatchdog[1]'\n"),
            (["-t", "serviceprocessor[1]", "show"], "No matching instance found in 'serviceprocessor[1]'\n"),
            (["-t", "serviceprocessor[-3]", "show"], "No matching instance found in 'serviceprocessor[-3]'\n"),
            (["-t", "serviceprocessor[0]", "list"], "Invalid command 'list'\n"),
            (["-t", "pcidevice[0]", "frobnicate"], "Invalid command 'frobnicate'\n"),
            (["-t", "operatingsystem[0]/pcidevice[0]", "show"], "Invalid target path at 'pcidevice[0]'\n"),
        ]
        for args, message in rows:
            with self.subTest(args=args):
                result = self.text(*args)
                self.assertEqual(result.stderr, message)
                self.assertEqual(result.returncode, 255)
        # In text mode a path without a command word gives the target's help before anything is
        # opened; the service processor has none to give there.
        helped = self.text("-t", "operatingsystem[0]")
        self.assertEqual(helped.returncode, 255)
        self.assertIn("Allowed commands:\n\tshow\n", helped.stdout)
        refused = self.text("-t", "serviceprocessor[0]")
        self.assertEqual((refused.returncode, refused.stdout.strip(), refused.stderr), (255, "", "Invalid Command\n"))
        for target in ("operatingsystem[0]", "pcidevice[0]", "platformwatchdog[0]", "serviceprocessor[0]"):
            with self.subTest(target=target):
                result, answer = self.json([], target=target)
                self.assertEqual(result.returncode, 255)
                self.assertEqual(answer["ErrorMessage"], "Invalid Command")
        result, answer = self.json(["show"], target="pcidevice[5]")
        self.assertEqual(result.returncode, 255)
        self.assertEqual(answer["ErrorMessage"], "No matching instance found in 'pcidevice[5]'")


class ServiceProcessorSelectionTest(unittest.TestCase):
    """Systems are service processors by their Dedicated codes alone, each
    counted once, numbered among themselves."""

    def run_on(self, dedicated, *args):
        with open(DESKTOP) as f:
            fixture = json.load(f)
        systems = fixture["namespaces"]["root/cimv2"]["CIM_ComputerSystem"]
        for system, codes in zip(systems, dedicated):
            system["Dedicated"] = codes
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "fixture.json")
            with open(path, "w") as f:
                json.dump(fixture, f)
            with simulator(fixture=path) as port:
                return [run(*login_options(port), *words) for words in args]

    def test_selection(self):
        none, = self.run_on([[32], [14]], ["enumerate", "serviceprocessor"])
        self.assertEqual(none.returncode, 255)
        self.assertEqual(none.stderr, "ServiceProcessor(s) not found\n")
        listed, second, every = self.run_on([[28, 32], [28, 28]], ["enumerate", "serviceprocessor"],
                                            ["-t", "serviceprocessor[1]", "show"],
                                            ["-t", "serviceprocessor[*]", "show"])
        self.assertEqual(listed.returncode, 0, listed.stderr)
        self.assertEqual(listed.stdout.count("\nService Processor Instance "), 2, "a code listed twice counts once")
        self.assertIn("\nService Processor Instance 1\nName                                : DASH-MC-01\n",
                      listed.stdout)
        self.assertEqual(second.returncode, 0, second.stderr)
        self.assertIn("\nService Processor Instance 1\nName                                : DASH-MC-01\n",
                      second.stdout)
        self.assertEqual(every.returncode, 0, every.stderr)
        self.assertEqual(every.stdout.count("\nService Processor Instance "), 1, "[*] shows the first only")
        self.assertIn("\nService Processor Instance -2\nName                                : DASH-DESKTOP-01\n",
                      every.stdout)


if __name__ == "__main__":
    unittest.main()
