"""Software inventory and installation against the simulator: the software, upgradable-software, installation
service and capabilities targets in text and JSON, installation from a URI (completed, refused, failed), the
JSON softwareupdate request and the interactive softwareupdate dialogue typed into a terminal."""
import json
import os
import shutil
import tempfile
import unittest

import test_menus
from dashsim_run import DESKTOP, SOURCE, login_json, login_options, simulator
from vantrel_run import run

FAILED = 255
URI = "http://127.0.0.1:8/fw.bin"
CHOOSE = "Choose valid instance number from the above list : "
FILE_PATH = "Provide the File Path [http://{ip-address}[:{port}]/{path-to-firmware}/{firmware}] : "


class SoftwareTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)
        self.log = os.path.join(self.tmp.name, "sim.log")
        # One read completes a job, so installations need no poll interval.
        context = simulator("--job-polls", "1", "--log", self.log)
        self.port = context.__enter__()
        self.addCleanup(context.__exit__, None, None, None)

    def text(self, *args):
        return run(*login_options(self.port), *args)

    def json_request(self, words, target=None, code=0):
        request = {**login_json(self.port), "Commands": list(words)}
        if target:
            request["t"] = target
        path = os.path.join(self.tmp.name, "in.json")
        with open(path, "w") as f:
            json.dump(request, f)
        result = run("-ji", path)
        self.assertEqual(result.returncode, code, result.stderr)
        return json.loads(result.stdout)

    def install_requests(self):
        """The bodies of the InstallFromURI requests the simulator received."""
        with open(self.log, encoding="utf-8", errors="replace") as f:
            requests = [part.split("=== reply", 1)[0] for part in f.read().split("=== request ")[1:]]
        return [body for body in requests if "InstallFromURI_INPUT" in body]

    def test_show_and_listings(self):
        shown = self.text("-t", "software[0]", "show")
        self.assertEqual(shown.returncode, 0, shown.stderr)
        self.assertIn("\nSoftware Instance 0\n"
                      "Instance ID                 : DASHSIM:BIOS\n"
                      "Element Name                : System BIOS\n"
                      "Is Entity                   : True\n"
                      "Version String              : 1.21.0\n", shown.stdout)
        self.assertIn("Software Classifications    : BIOS/FCode\n", shown.stdout)
        self.assertNotIn("Build Number", shown.stdout)
        record = self.json_request(["show"], "software[4]")
        self.assertEqual((record["ElementName"], record["IsEntity"], record["BuildNumber"], record["InstanceNumber"]),
                         ("Management agent", "False", 724, 4))
        self.assertEqual(record["TargetedOperatingSystems"], "N/A")

        # Only the driver has no installation service: the updatable list skips it.
        listed = self.json_request(["enumerate", "upgradablesoftware"])
        self.assertEqual([m["ElementName"] for m in listed["Members"]],
                         ["System BIOS", "Management controller firmware", "Network controller firmware",
                          "Management agent"])
        self.assertEqual(self.json_request(["show"], "upgradablesoftware[3]")["ElementName"], "Management agent")
        # A number past the last updatable identity is not found, never taken for the first one; docs/vantrel.md says so.
        for number in (4, 7):
            refused = self.text("-t", "upgradablesoftware[%d]" % number, "show")
            self.assertEqual(refused.returncode, FAILED)
            self.assertIn("No matching instance found in 'upgradablesoftware[%d]'" % number, refused.stderr)
            self.assertNotIn("Element Name", refused.stdout)
        with open(os.path.join(SOURCE, "docs", "vantrel.md"), encoding="utf-8") as f:
            self.assertIn("upgradablesoftware[N] past the last updatable one: not found", " ".join(f.read().split()))

        caps = self.text("-t", "softwareinstallationservicecapabilities[0]", "show")
        self.assertEqual(caps.returncode, 0, caps.stderr)
        self.assertIn("CanAddToCollection               : No\n", caps.stdout)
        self.assertIn("Supported Asynchronous Actions   : Install from URI\n", caps.stdout)
        service = self.json_request(["show"], "softwareinstallationservice[0]")
        self.assertEqual((service["Name"], service["ElementName"], service["SystemNameCreationName"]),
                         ("SoftwareInstallationService", "Software update", "CIM_ComputerSystem"))
        wrong = self.text("-t", "softwareinstallationservice[0]", "install", URI)
        self.assertEqual((wrong.returncode, wrong.stderr), (FAILED, "Invalid command 'install'\n"))

    def test_install_from_a_uri(self):
        done = self.text("-t", "software[1]", "install", URI)
        self.assertEqual((done.returncode, done.stdout.strip()), (0, "Software installation completed"), done.stderr)
        sent = self.install_requests()
        self.assertEqual(len(sent), 1)
        self.assertIn(">%s<" % URI, sent[0])
        self.assertIn("DASHSIM:SoftwareIdentity:Firmware0", sent[0])
        self.assertNotIn("InstallOptions", sent[0], "no options were chosen")

        cases = [
            ("software[3]", URI, "Software installation - Not capable of software installation"),
            ("software[1]", "http://127.0.0.1:8/fail.bin",
             "Software installation - The image at the URI could not be installed."),
        ]
        for target, uri, message in cases:
            with self.subTest(target=target, uri=uri):
                result = self.text("-t", target, "install", uri)
                self.assertEqual((result.returncode, result.stderr.strip()), (FAILED, message))
        self.assertEqual(len(self.install_requests()), 2, "the driver was refused before any call")
        missing = self.text("-t", "software[1]", "install")
        self.assertEqual((missing.returncode, missing.stderr.strip()), (FAILED, "Invalid Command"))

    def test_json_softwareupdate(self):
        answer = self.json_request(["softwareupdate", "start", "4", URI])
        self.assertEqual((answer["ErrorCode"], answer["ErrorMessage"]), (0, "Software installation completed"))
        self.assertIn("DASHSIM:SoftwareIdentity:Application0", self.install_requests()[0])
        for words, message in [(["softwareupdate", "start", "3", URI], "Invalid software instance 3"),
                               (["softwareupdate", "start", "x", URI], "Invalid software instance x"),
                               (["softwareupdate", "start", "4"], "Invalid arguments")]:
            with self.subTest(words=words):
                # A request that failed fails the run too.
                answer = self.json_request(words, code=FAILED)
                self.assertEqual((answer["ErrorCode"], answer["ErrorMessage"]), (-1, message))
        self.assertEqual(len(self.install_requests()), 1)

    def test_json_softwareupdate_on_a_system_without_software_answers(self):
        with open(DESKTOP) as f:
            data = json.load(f)
        data["namespaces"]["root/cimv2"]["CIM_SoftwareIdentity"] = []
        fixture = os.path.join(self.tmp.name, "nosoftware.json")
        with open(fixture, "w") as f:
            json.dump(data, f)
        with simulator(fixture=fixture) as port:
            request = {**login_json(port), "Commands": ["softwareupdate", "start", "0", URI]}
            result = run("-jdo", stdin=json.dumps(request) + "\n")
        self.assertEqual(result.returncode, FAILED)
        answer = json.loads(result.stdout)
        self.assertEqual((answer["ErrorCode"], answer["ErrorMessage"]), (-1, "Invalid software instance 0"))

    def test_softwareupdate_that_installs_nothing_fails(self):
        # (answers typed, what the dialogue says): a script that types a wrong
        # answer must not read success.
        cases = [("", "Invalid software instance\n"),
                 ("1a\n", "Invalid software instance [1a]\n"),
                 ("\n", "Error: Invalid instance number\n"),
                 ("4\n", "Invalid software instance number selected by user\n"),
                 ("0\n", "Error: Invalid file path.\n")]
        for typed, said in cases:
            with self.subTest(typed=typed):
                result = run(*login_options(self.port), "softwareupdate", "start", stdin=typed)
                self.assertEqual(result.returncode, FAILED)
                self.assertIn(said, result.stdout + result.stderr)
        self.assertEqual(self.install_requests(), [])

    @unittest.skipUnless(shutil.which("tmux"), "tmux is not installed (scripts/install-deps installs it)")
    def test_interactive_softwareupdate(self):
        t = test_menus.Terminal(*login_options(self.port), "softwareupdate", "start")
        self.addCleanup(t.close)
        shown = t.wait_for(CHOOSE)
        self.assertIn("Software Instance 3\nInstance ID                 : DASHSIM:SoftwareIdentity:Application0\n",
                      shown)
        self.assertNotIn("Network driver", shown)
        t.type("3")
        t.answer(FILE_PATH, URI)
        shown = t.wait_for("Software installation completed")
        self.assertIn("Applying update ....  done. \nSoftware installation completed\n", shown)
        self.assertEqual(t.exit_code(), 0)
        self.assertIn("DASHSIM:SoftwareIdentity:Application0", self.install_requests()[0])

        for answer, message in [("4", "Invalid software instance number selected by user"),
                                ("1a", "Invalid software instance [1a]")]:
            with self.subTest(answer=answer):
                t = test_menus.Terminal(*login_options(self.port), "softwareupdate", "start")
                self.addCleanup(t.close)
                t.answer(CHOOSE, answer)
                t.wait_for(message)
                self.assertEqual(t.exit_code(), FAILED)
        self.assertEqual(len(self.install_requests()), 1)

        # A failed installation is the command's failure, not only a line on the screen.
        t = test_menus.Terminal(*login_options(self.port), "softwareupdate", "start")
        self.addCleanup(t.close)
        t.answer(CHOOSE, "0")
        t.answer(FILE_PATH, "http://127.0.0.1:8/fail.bin")
        t.wait_for("Error: Software installation - The image at the URI could not be installed.")
        self.assertEqual(t.exit_code(), FAILED)


if __name__ == "__main__":
    unittest.main()
