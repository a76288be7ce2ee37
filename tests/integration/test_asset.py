"""The physical asset target against the simulator: every kind of element the
desktop holds shown in text and JSON, the assets below a processor and below
a computer system, the listings, and the refusals of the target frame."""
import unittest

from dashsim_run import SharedSimulatorCase


class AssetTest(SharedSimulatorCase, unittest.TestCase):
    json = SharedSimulatorCase.json_request

    def shown(self, *target_and_words):
        result = self.text("-t", *target_and_words)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result.stdout

    def test_chassis_prints_the_record(self):
        self.assertEqual(self.shown("asset[0]", "SHOW").strip("\n") + "\n",
                         "Asset Instance 0\n"
                         "Element Name                : Desktop chassis\n"
                         "Manufacturer                : Norvex\n"
                         "Model                       : Desktop 7010\n"
                         "Serial Number               : DSK7010X01\n"
                         "Part Number                 : 7010-MT\n"
                         "Tag                         : Chassis-0\n"
                         "Chassis Type                : Desktop\n"
                         "Version                     : A01\n"
                         "Package Type                : Chassis/Frame\n"
                         "Can be FRUed ?              : Yes\n")

    def test_each_kind_shows_its_own_rows(self):
        rows = [
            ("asset[1]", ["Memory Type                 : DDR4\n",
                          "Memory Speed                : 3200 nanosecond\n",
                          "Memory Capacity             : 4.000 GB\n",
                          "Memory Bank Label           : BANK 0\n",
                          "Memory FormFactor           : DIMM\n"], ["Version", "Package Type"]),
            ("asset[3]", ["Element Name                : System board\n",
                          "Version                     : A02\n",
                          "Package Type                : Module/Card\n",
                          "Is HostingBoard ?           : Yes\n"], ["Memory"]),
            ("asset[4]", ["Slot Number                 : 1\n",
                          "Connector Layout            : PCI-E x16\n",
                          "Connector Type              : CXL Flexbus 1.0\n",
                          "Can be FRUed ?              : No\n"], ["Version", "Memory"]),
            ("asset[5]", ["Element Name                : Rear USB port\n",
                          "Tag                         : USB-Rear-0\n"], ["Connector Layout", "Can be FRUed", "Memory"]),
        ]
        for target, present, absent in rows:
            with self.subTest(target=target):
                out = self.shown(target, "show")
                for row in present:
                    self.assertIn(row, out)
                for label in absent:
                    self.assertNotIn(label, out)
        verbose = self.text("-v", "1", "-t", "asset[4]", "show").stdout
        self.assertIn("Memory Speed                : N/A\n", verbose)
        self.assertIn("Model                       : N/A\n", verbose)

    def test_assets_below_a_processor_and_a_system(self):
        package = self.shown("processor[1]/asset[0]", "show")
        self.assertIn("\nAsset Instance 0\n", package)
        self.assertIn("Element Name                : CPU 1 package\n", package)
        self.assertIn("Version                     : B1\n", package)
        system = self.shown("computersystem[0]/asset[0]", "show")
        self.assertIn("Tag                         : Chassis-0\n", system)
        result, record = self.json(["show"], target="processor[0]/asset[0]")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(record["Tag"], "CPU0-Package")
        self.assertEqual(record["MemorySpeed"], "N/A")

    def test_listings(self):
        for args in (["enumerate", "asset"], ["-t", "processor[0]", "enumerate", "asset"],
                     ["-t", "computersystem[0]", "enumerate", "asset"]):
            with self.subTest(args=args):
                listed = self.text(*args)
                self.assertEqual(listed.returncode, 0, listed.stderr)
                self.assertEqual(listed.stdout.count("\nAsset Instance "), 10)
                self.assertIn("\nAsset Instance 7\n", listed.stdout)
        result, collection = self.json(["enumerate", "asset"])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(collection["@odata.id"], "/DASH/v1/PhysicalAssetCollection")
        self.assertEqual(collection["Name"], "Physical Asset Collection")
        members = collection["Members"]
        self.assertEqual([m["InstanceNumber"] for m in members], list(range(10)))
        self.assertEqual([m["Tag"] for m in members],
                         ["Chassis-0", "DIMM0", "DIMM1", "Baseboard-0", "Slot-PCIe1", "USB-Rear-0",
                          "CPU0-Package", "CPU1-Package", "Fan0-Assembly", "PSU0-Module"])

    def test_json_records(self):
        result, slot = self.json(["show"], target="asset[4]")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(slot["@odata.id"], "/DASH/v1/PhysicalAssetCollection/PhysicalAsset")
        self.assertEqual(slot["@odata.type"], "#PhysicalAsset.v1_0_0.PhysicalAsset")
        self.assertEqual(slot["Name"], "PhysicalAsset")
        self.assertEqual(slot["SlotNumber"], 1)
        self.assertEqual(slot["ConnectorType"], ["CXL Flexbus 1.0"])
        self.assertEqual(slot["CanbeFRUed"], "No")
        self.assertEqual(slot["InstanceNumber"], 4)
        self.assertNotIn("MemoryType", slot)
        result, dimm = self.json(["show"], target="asset[2]")
        self.assertEqual(dimm["MemoryCapacity"], "4.000 GB")
        self.assertEqual(dimm["MemoryBankLabel"], "BANK 1")
        self.assertNotIn("SlotNumber", dimm)
        self.assertNotIn("Version", dimm)
        result, answer = self.json([], target="asset[0]")
        self.assertEqual(result.returncode, 255)
        self.assertEqual(answer["ErrorMessage"], "Invalid Command")

    def test_refusals(self):
        rows = [
            (["-t", "asset[10]", "show"], "No matching instance found in 'asset[10]'\n"),
            (["-t", "asset[0]", "list"], "Invalid command 'list'\n"),
            (["-t", "asset[0]/fan[0]", "show"], "Invalid target path at 'fan[0]'\n"),
            (["-t", "processor[0]/asset[1]", "show"], "No matching instance found in 'asset[1]'\n"),
            (["-t", "computersystem[0]/asset", "show"], "Invalid instance number in 'asset'\n"),
        ]
        for args, message in rows:
            with self.subTest(args=args):
                result = self.text(*args)
                self.assertEqual(result.stderr, message)
                self.assertEqual(result.returncode, 255)
        helped = self.text("-t", "asset[0]")
        self.assertEqual(helped.returncode, 255)
        self.assertIn("show", helped.stdout)


if __name__ == "__main__":
    unittest.main()
