"""The bootconfig target against the simulator: show in text and JSON, the
boot order and role changes read back from the simulator, delete, and the
refused orders (nothing is sent after a bad position)."""
import json
import os
import tempfile
import unittest

from dashsim_run import login_json, login_options, simulator
from vantrel_run import run


class BootConfigTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)
        context = simulator()
        self.port = context.__enter__()
        self.addCleanup(context.__exit__, None, None, None)

    def text(self, *args):
        return run(*login_options(self.port), *args)

    def devices(self, target="bootconfig[0]"):
        shown = self.text("-t", target, "show")
        self.assertEqual(shown.returncode, 0, shown.stderr)
        return [line.split(": ", 1)[1] for line in shown.stdout.splitlines() if line.startswith("        Device ")]

    def roles(self, target):
        shown = self.text("-t", target, "show").stdout
        return {line.split(":")[0].strip(): line.split(": ", 1)[1] for line in shown.splitlines()
                if line.startswith("Is ")}

    def test_show_text_and_json(self):
        shown = self.text("-t", "bootconfig[0]", "SHOW")
        self.assertEqual(shown.returncode, 0, shown.stderr)
        self.assertIn("\nBoot Config Instance 0\n"
                      "Element Name                  : Default boot configuration\n"
                      "Instance ID                   : DASHSIM:BootConfigSetting:Default\n"
                      "Is Default Configuration      : Yes\n", shown.stdout)
        self.assertIn("Boot Device(s)                :\n        Device 0       : CIM:CD/DVD:1\n", shown.stdout)
        path = os.path.join(self.tmp.name, "in.json")
        with open(path, "w") as f:
            json.dump({**login_json(self.port), "t": "bootconfig[1]", "Commands": ["show"]}, f)
        result = run("-ji", path)
        self.assertEqual(result.returncode, 0, result.stderr)
        record = json.loads(result.stdout)
        self.assertEqual(record["@odata.id"], "/DASH/v1/BootConfigurationCollection/BootConfiguration")
        self.assertEqual(record["Name"], "Boot Configuration")
        self.assertEqual(record["Id"], "BootConfiguration")
        self.assertEqual(record["IsNextConfiguration"], "Yes")
        self.assertEqual(record["IsNextSingleConfiguration"], "No")
        self.assertEqual([d["Value"] for d in record["BootDevices"]], [0, 1, 2, 3])
        self.assertEqual(record["BootDevices"][0]["Name"], "CIM:Network:1")
        self.assertEqual(record["InstanceNumber"], 1)

    def test_change_boot_order(self):
        before = self.devices()
        result = self.text("-t", "bootconfig[0]", "changebootorder", "2", "0")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.strip(), "Boot Order Changed Successfully")
        self.assertEqual(self.devices(), [before[2], before[0], before[1], before[3]])
        refused = [
            (["1", "1"], "Invalid boot order"),
            (["0", "1", "2", "3", "0"], "A boot device number specified is greater than the number of available devices"),
            (["4"], "Invalid boot order, device does not exist"),
            (["-1"], "Invalid boot order, device does not exist"),
            (["1x"], "Invalid boot order"),
            ([""], "Invalid boot order"),
            ([], "Error: Invalid"),
        ]
        for words, message in refused:
            with self.subTest(words=words):
                result = self.text("-t", "bootconfig[0]", "changebootorder", *words)
                self.assertEqual(result.stderr, message + "\n")
                self.assertEqual(result.returncode, 255)
        self.assertEqual(self.devices(), [before[2], before[0], before[1], before[3]], "nothing sent")

    def test_roles_follow_the_boot_control_profile(self):
        rows = [
            ("setnext", "Set Next Boot Successfully", "bootconfig[0]", "Is Next Configuration", "Yes"),
            ("setnextsingleuse", "Set Next Single Use Boot Successfully", "bootconfig[1]",
             "Is Next Single Configuration", "Yes"),
            ("setdefault", "Set Default Boot Successfully", "bootconfig[1]", "Is Default Configuration", "Yes"),
        ]
        for word, message, target, role, value in rows:
            with self.subTest(word=word):
                result = self.text("-t", target, word)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout.strip(), message)
                self.assertEqual(self.roles(target)[role], value)
        self.assertEqual(self.roles("bootconfig[0]")["Is Default Configuration"], "No")
        self.assertEqual(self.roles("bootconfig[0]")["Is Next Configuration"], "No")

    def test_delete_and_refused_words(self):
        result = self.text("-t", "bootconfig[1]", "delete")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.strip(), "Boot Config deleted Successfully")
        listed = self.text("enumerate", "bootconfig")
        self.assertEqual(listed.stdout.count("Boot Config Instance"), 1)
        for word in ("Delete", "enumerate"):
            refused = self.text("-t", "bootconfig[0]", word)
            self.assertEqual(refused.stderr, "Invalid command '%s'\n" % word)
            self.assertEqual(refused.returncode, 255)

    def test_add_from_a_template(self):
        refused = [
            (["x", "true", "false"], "Error: Invalid boot instance"),
            # Beyond the last configuration the text has its capital I.
            (["5", "true", "false"], "Error: Invalid boot Instance"),
            (["0", "true", "false", "1", "1"], "Error: Invalid boot order index"),
            (["0", "true", "false", "4"], "Error: Invalid boot order index"),
        ]
        for words, message in refused:
            with self.subTest(words=words):
                result = self.text("-t", "computersystem[0]", "bootconfig", "add", *words)
                self.assertEqual(result.stderr, message + "\n")
                self.assertEqual(result.returncode, 255)
        listed = self.text("enumerate", "bootconfig")
        self.assertEqual(listed.stdout.count("Boot Config Instance"), 2, "nothing created before the checks")
        template = self.devices("bootconfig[1]")
        added = self.text("-t", "computersystem[0]", "bootconfig", "add", "1", "false", "true", "3", "0")
        self.assertEqual(added.returncode, 0, added.stderr)
        self.assertEqual(added.stdout.strip(), "Boot Config Added Successfully")
        self.assertEqual(self.devices("bootconfig[2]"), [template[3], template[0], template[1], template[2]])
        self.assertEqual(self.roles("bootconfig[2]")["Is Next Configuration"], "Yes")
        path = os.path.join(self.tmp.name, "add.json")
        with open(path, "w") as f:
            json.dump({**login_json(self.port), "t": "computersystem[0]",
                       "Commands": ["bootconfig", "add", "0", "true", "false"]}, f)
        result = run("-ji", path)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(json.loads(result.stdout)["ErrorMessage"], "Boot Config Added Successfully")
        self.assertEqual(self.roles("bootconfig[3]")["Is Default Configuration"], "Yes")


if __name__ == "__main__":
    unittest.main()
