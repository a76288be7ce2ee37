"""The bios target against the simulator: show in text and JSON with every
attribute kind, setattribute read back by a second show, its refusals and
their exit codes, a password that is never shown, and enumerate bios."""
import json
import os
import tempfile
import unittest

from dashsim_run import SharedSimulatorCase, login_json, login_options, simulator
from vantrel_run import run

ATTRIBUTES = ["BootMode", "WakeOnLAN", "SecureBoot", "AssetTag", "BootDelay", "SerialNumber", "Boot Order",
              "AdminPassword"]


def attribute_lines(stdout):
    """Attribute name -> {label: value} of the text listing."""
    found, current = {}, None
    for line in stdout.splitlines():
        if not line.startswith("\t"):
            continue
        label, _, value = line[1:].partition(": ")
        label = label.strip()
        if label == "Attribute Name":
            current = found.setdefault(value, {})
        elif current is not None:
            current[label] = value
    return found


class BIOSShowTest(SharedSimulatorCase, unittest.TestCase):
    def test_show_text(self):
        shown = self.text("-t", "bios[0]", "show")
        self.assertEqual(shown.returncode, 0, shown.stderr)
        self.assertIn(
            "\nBIOS Element Instance 0\n"
            "BIOS Name                       : System BIOS\n"
            "Manufacturer                    : Norvex\n"
            "Version                         : 1.21.0\n"
            "Is PrimaryBIOS                  : True\n", shown.stdout)
        self.assertIn("Loaded Starting Address         : 983040\n", shown.stdout)
        self.assertIn("Software Element State          : Running\n", shown.stdout)
        self.assertIn("Release Date                    : 2024/03/18 00:00:00\n", shown.stdout)
        self.assertIn("\nBIOS Attribute (s)   :\n", shown.stdout)
        listed = attribute_lines(shown.stdout)
        self.assertEqual(sorted(listed), sorted(ATTRIBUTES))
        self.assertEqual(listed["Boot Order"]["Current Value(s)"], "Hard-Disk1, CD/DVD, RemovableDisk, Network")
        self.assertEqual(listed["Boot Order"]["IsOrderedList"], "True")
        self.assertEqual(listed["AssetTag"]["Allowed String Length"], "0 - 16")
        self.assertEqual(listed["AdminPassword"]["IsPasswordSet"], "False")
        self.assertNotIn("Current Value(s)", listed["AdminPassword"])
        self.assertNotIn("Password Encoding", listed["AdminPassword"])
        verbose = attribute_lines(self.text("-v", "1", "-t", "bios[0]", "show").stdout)
        self.assertEqual(verbose["AdminPassword"]["Password Encoding"], "ascii")
        self.assertEqual(verbose["AdminPassword"]["Current Value(s)"], "N/A")

    def test_show_json(self):
        result, record = self.json_request(["show"], target="bios[0]")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(record["@odata.id"], "/DASH/v1/BIOSCollection/BIOS")
        self.assertEqual(record["Name"], "BIOS")
        self.assertEqual(record["BIOSName"], "System BIOS")
        self.assertEqual(record["ListOfLanguages"], ["en|US|iso8859-1"])
        self.assertEqual(record["RegistryURIs"], "N/A")
        self.assertEqual(record["InstanceNumber"], 0)
        attributes = {a["AttributeName"]: a for a in record["BIOSAttributes"]}
        self.assertEqual([a["AttributeInstanceNumber"] for a in record["BIOSAttributes"]], list(range(8)))
        self.assertEqual(attributes["BootMode"]["PossibleValues"], ["UEFI", "Legacy"])
        self.assertEqual(attributes["BootDelay"]["PossibleValues"], "0 - 10")
        self.assertEqual(attributes["AssetTag"]["StringType"], "ASCII")
        self.assertEqual(attributes["SerialNumber"]["IsReadOnly"], "True")
        self.assertEqual(attributes["AdminPassword"]["CurrentValues"], "N/A")
        self.assertEqual(attributes["AdminPassword"]["PasswordEncoding"], "ascii")
        self.assertNotIn("IsPasswordSet", attributes["BootMode"])

    def test_enumerate_bios(self):
        listed = self.text("enumerate", "bios")
        self.assertEqual(listed.returncode, 0, listed.stderr)
        self.assertEqual(listed.stdout.count("BIOS Element Instance 0"), 1)
        self.assertEqual(sorted(attribute_lines(listed.stdout)), sorted(ATTRIBUTES))
        result, collection = self.json_request(["enumerate", "bios"])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(collection["Name"], "BIOS Collection")
        self.assertEqual(len(collection["Members"][0]["BIOSAttributes"]), len(ATTRIBUTES))

    def test_refused_words(self):
        cases = [
            (["setattribute", "Boot Order"], "Insufficient Arguments"),
            (["setattribute"], "Insufficient Arguments"),
            (["setattribute", "boot order", "CD/DVD"], "Invalid AttributeName"),
            (["setattribute", "NoSuch", "1"], "Invalid AttributeName"),
            (["delete"], "Invalid command 'delete'"),
        ]
        for words, message in cases:
            with self.subTest(words=words):
                result = self.text("-t", "bios[0]", *words)
                self.assertEqual(result.stderr, message + "\n")
                self.assertEqual(result.returncode, 255)
                result, answer = self.json_request(words, target="bios[0]")
                self.assertEqual(answer["ErrorMessage"], message)
                self.assertEqual(result.returncode, 255)


class BIOSSetAttributeTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)
        context = simulator()
        self.port = context.__enter__()
        self.addCleanup(context.__exit__, None, None, None)

    def text(self, *args):
        return run(*login_options(self.port), *args)

    def listed(self):
        shown = self.text("-t", "bios[0]", "show")
        self.assertEqual(shown.returncode, 0, shown.stderr)
        return attribute_lines(shown.stdout)

    def test_set_and_read_back(self):
        result = self.text("-t", "bios[0]", "SETATTRIBUTE", "Boot Order", "RemovableDisk", "CD/DVD", "Hard-Disk1")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.strip(), "SetAttributes Successful")
        self.assertEqual(self.listed()["Boot Order"]["Current Value(s)"], "RemovableDisk, CD/DVD, Hard-Disk1")
        path = os.path.join(self.tmp.name, "set.json")
        with open(path, "w") as f:
            json.dump({**login_json(self.port), "t": "bios[0]", "Commands": ["setattribute", "BootDelay", "7"]}, f)
        result = run("-ji", path)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(json.loads(result.stdout)["ErrorMessage"], "SetAttributes Successful")
        self.assertEqual(self.listed()["BootDelay"]["Current Value(s)"], "7")

    def test_refused_values(self):
        before = self.listed()
        refused = [
            ["Boot Order", "CD/DVD", "CD/DVD"],
            ["BootMode", "Floppy"],
            ["BootMode", "UEFI", "Legacy"],
            ["BootDelay", "11"],
            ["AssetTag", "X" * 17],
            ["SerialNumber", "NEW"],
        ]
        for words in refused:
            with self.subTest(words=words):
                result = self.text("-t", "bios[0]", "setattribute", *words)
                self.assertEqual(result.stderr, "SetAttribute failed\n"
                                 "Reason: Function returned with failure : CIM_BIOSService::SetBIOSAttribute : Error\n")
                self.assertEqual(result.returncode, 255)
        detail = self.text("-v", "1", "-t", "bios[0]", "setattribute", "BootDelay", "11")
        self.assertIn("SetAttribute failed\n", detail.stderr)
        self.assertIn("Function returned with failure : CIM_BIOSService::SetBIOSAttribute : Error", detail.stderr)
        self.assertEqual(detail.returncode, 255)
        self.assertEqual(self.listed(), before, "nothing changed")

    def test_password_is_never_shown(self):
        result = self.text("-t", "bios[0]", "setattribute", "AdminPassword", "Bios-pw-77")
        self.assertEqual(result.returncode, 0, result.stderr)
        shown = self.text("-v", "1", "-t", "bios[0]", "show")
        self.assertEqual(attribute_lines(shown.stdout)["AdminPassword"]["IsPasswordSet"], "True")
        self.assertNotIn("Bios-pw-77", shown.stdout)
        result = run("-ji", self.request("show"))
        self.assertNotIn("Bios-pw-77", result.stdout)
        self.assertEqual(self.text("-t", "bios[0]", "setattribute", "AdminPassword", "abc").returncode, 255)
        debug = os.path.join(self.tmp.name, "debug.txt")
        dumped = self.text("-v", "2", "-o", debug, "-t", "bios[0]", "setattribute", "AdminPassword", "Bios-pw-88")
        self.assertEqual(dumped.returncode, 0, dumped.stderr)
        self.assertIn("AttributeValue", dumped.stdout)
        with open(debug, encoding="utf-8", errors="replace") as f:
            self.assertNotIn("Bios-pw-88", f.read() + dumped.stdout + dumped.stderr)

    def request(self, *words):
        path = os.path.join(self.tmp.name, "req.json")
        with open(path, "w") as f:
            json.dump({**login_json(self.port), "t": "bios[0]", "Commands": list(words)}, f)
        return path


if __name__ == "__main__":
    unittest.main()
