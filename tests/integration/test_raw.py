"""The raw command against the simulator: names and instances of a class,
one instance by its selectors, a property changed and read back, methods
invoked with inline arguments and from an argument file (a reference as an
endpoint reference), and the words refused before anything is sent."""
import os
import re
import shlex
import tempfile
import unittest

from dashsim_run import SOURCE, login_options, simulator
from vantrel_run import run

SYSTEM = "CIM_ComputerSystem?CreationClassName=CIM_ComputerSystem,Name=DASH-DESKTOP-01"
POWER_SERVICE = ("CIM_PowerManagementService?CreationClassName=CIM_PowerManagementService,"
                 "Name=PowerManagementService,SystemCreationClassName=CIM_ComputerSystem,SystemName=DASH-DESKTOP-01")
SYSTEM_EPR = ("<wsa:Address>http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous</wsa:Address>"
              "<wsa:ReferenceParameters><wsman:ResourceURI>"
              "http://schemas.dmtf.org/wbem/wscim/1/cim-schema/2/CIM_ComputerSystem</wsman:ResourceURI>"
              "<wsman:SelectorSet><wsman:Selector Name=\"CreationClassName\">CIM_ComputerSystem</wsman:Selector>"
              "<wsman:Selector Name=\"Name\">DASH-DESKTOP-01</wsman:Selector></wsman:SelectorSet>"
              "</wsa:ReferenceParameters>")


class RawTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)
        context = simulator()
        self.port = context.__enter__()
        self.addCleanup(context.__exit__, None, None, None)

    def raw(self, *words):
        return run(*login_options(self.port), "raw", *words)

    def power_state(self):
        listing = self.raw("ei", "CIM_AssociatedPowerManagementService").stdout
        return re.search(r"\tPowerState +(= .*)", listing).group(1)

    def test_the_readme_example_reads_the_simulator_system(self):
        # The words a user copies from docs/vantrel.md, against the bundled simulator.
        with open(os.path.join(SOURCE, "docs", "vantrel.md")) as f:
            line = next(line for line in f if " raw gi " in line)
        words = shlex.split(line.split("#", 1)[0])
        shown = self.raw(*words[words.index("raw") + 1:])
        self.assertEqual(shown.returncode, 0, shown.stdout + shown.stderr)
        self.assertIn("\tElementName               = Office desktop 01\n", shown.stdout)

    def test_listings_and_property_change(self):
        names = self.raw("ein", "CIM_ComputerSystem")
        self.assertEqual(names.returncode, 0, names.stderr)
        self.assertIn("Instance 0 :\n\tResourceURI               = "
                      "http://schemas.dmtf.org/wbem/wscim/1/cim-schema/2/CIM_ComputerSystem\n\tKeys :\n", names.stdout)
        self.assertIn("\tName                      = DASH-DESKTOP-01\n", names.stdout)
        instances = self.raw("ei", "CIM_ComputerSystem", "root/cimv2")
        self.assertEqual(instances.returncode, 0, instances.stderr)
        self.assertIn("Instance 1 :\n\tProperties :\n", instances.stdout)
        self.assertIn("\tIdentifyingDescriptions   = CIM:GUID CIM:Model:SerialNumber \n", instances.stdout,
                      "arrays: each element and a blank")

        shown = self.raw("gi", SYSTEM)
        self.assertEqual(shown.returncode, 0, shown.stderr)
        self.assertTrue(shown.stdout.lstrip("\n").startswith("properties :\n\tProperties :\n"), shown.stdout)
        self.assertIn("\tElementName               = Office desktop 01\n", shown.stdout)

        changed = self.raw("si", SYSTEM, "ElementName=Front desk,PrimaryOwnerName=Reception")
        self.assertEqual((changed.returncode, changed.stdout.strip(), changed.stderr), (0, "", ""))
        shown = self.raw("gi", SYSTEM).stdout
        self.assertIn("\tElementName               = Front desk\n", shown)
        self.assertIn("\tPrimaryOwnerName          = Reception\n", shown)
        self.assertIn("\tAvailableRequestedStates  = 2 3 11 \n", shown, "the other properties stay")

    def test_invoke_inline_and_from_a_file(self):
        path = os.path.join(self.tmp.name, "args.txt")
        with open(path, "w") as f:
            f.write("PowerState=8\nManagedElement=" + SYSTEM_EPR + "\n")
        invoked = self.raw("im", POWER_SERVICE, "RequestPowerStateChange", path)
        self.assertEqual(invoked.returncode, 0, invoked.stderr)
        self.assertEqual(invoked.stdout.strip(), "Invoke method return with status : 0")
        self.assertEqual(self.power_state().split("= ")[1], "8")

        # No ManagedElement: the service answers 5, which is a failure.
        refused = self.raw("im", POWER_SERVICE, "RequestPowerStateChange", "PowerState=2")
        self.assertEqual(refused.returncode, 255)
        self.assertEqual(refused.stdout.strip(), "Invoke method return with status : 5")
        self.assertIn("Error: Method returned status 5", refused.stderr)
        self.assertEqual(self.power_state().split("= ")[1], "8")

    def test_a_started_job_is_success_and_names_the_job(self):
        console = ("CIM_TextRedirectionSAP?CreationClassName=CIM_TextRedirectionSAP,Name=TextRedirection0,"
                   "SystemCreationClassName=CIM_ComputerSystem,SystemName=DASH-DESKTOP-01")
        started = self.raw("im", console, "RequestStateChange", "RequestedState=2")
        self.assertEqual((started.returncode, started.stderr), (0, ""), started.stdout)
        self.assertIn("Invoke method return with status : 4096\nOutput Argument : \n\n\tJob :\n"
                      "\tResourceURI               = http://schemas.dmtf.org/wbem/wscim/1/cim-schema/2/CIM_ConcreteJob\n"
                      "\tKeys :\n", started.stdout)
        job = re.search(r"\tInstanceID += (.*)\n", started.stdout).group(1)
        read = self.raw("gi", "CIM_ConcreteJob?InstanceID=" + job)
        self.assertEqual(read.returncode, 0, read.stderr)
        self.assertIn("\tInstanceID                = %s\n" % job, read.stdout)

    def test_refused_words_send_nothing(self):
        cases = [
            (["gi", "CIM_ComputerSystem?a,b=c"], "Invalid selector 'a'. Expected: name=value\n"),
            (["gi", SYSTEM + ",,Other=1"], "Invalid selector ''. Expected: name=value\n"),
            (["si", SYSTEM, "ElementName"], "Invalid property assignment 'ElementName'. Expected: name=value\n"),
            (["im", POWER_SERVICE, "RequestPowerStateChange", "nofile"],
             "Invalid argument format 'nofile'. Expected: name=value\n"),
        ]
        for words, message in cases:
            with self.subTest(words=words):
                result = self.raw(*words)
                self.assertEqual((result.returncode, result.stderr), (255, message))
        self.assertEqual(self.power_state().split("= ")[1], "2", "nothing was invoked")
        for words in ([], ["list"], ["EIN", "X"], ["gi"], ["im", POWER_SERVICE, "Other"]):
            with self.subTest(words=words):
                result = self.raw(*words)
                self.assertEqual(result.returncode, 255)
                self.assertRegex(result.stdout, "Allowed commands:|Usage:", "the raw help")


class RawNamesTest(unittest.TestCase):
    """Names become elements of the request: one that is not an XML name is
    refused before anything reaches the system; values stay text."""

    def test_names_that_are_not_xml_names_send_nothing(self):
        expected = "'. Expected: an XML name (a letter or '_' first; no blanks, ':' or markup)\n"
        with tempfile.TemporaryDirectory() as tmp:
            log = os.path.join(tmp, "requests.log")
            argument_file = os.path.join(tmp, "args.txt")
            with open(argument_file, "w") as f:
                f.write("PowerState=8\n\n")  # the empty line names nothing
            cases = [
                ("empty line", ["im", POWER_SERVICE, "RequestPowerStateChange", argument_file],
                 "Invalid argument name '"),
                ("markup", ["im", POWER_SERVICE, "RequestPowerStateChange", "pass<word>=1"],
                 "Invalid argument name 'pass<word>"),
                ("elements added", ["im", POWER_SERVICE, "RequestPowerStateChange", "a><p:PowerState>8</p:PowerState><b=1"],
                 "Invalid argument name 'a><p:PowerState>8</p:PowerState><b"),
                ("blank", ["im", POWER_SERVICE, "RequestPowerStateChange", "a b=1"], "Invalid argument name 'a b"),
                ("prefix", ["im", POWER_SERVICE, "RequestPowerStateChange", "x:y=1"], "Invalid argument name 'x:y"),
                ("digit first", ["im", POWER_SERVICE, "RequestPowerStateChange", "1abc=1"],
                 "Invalid argument name '1abc"),
                ("method", ["im", POWER_SERVICE, "Request<PowerStateChange>", "PowerState=8"],
                 "Invalid method name 'Request<PowerStateChange>"),
                ("property", ["si", SYSTEM, "Element Name=x"], "Invalid property name 'Element Name"),
                ("plain name", ["im", POWER_SERVICE, "RequestPowerStateChange", "ok_name=1"], None),
                ("non-ASCII letter", ["im", POWER_SERVICE, "RequestPowerStateChange", "\u00e9=<1&>"], None),
            ]
            with simulator("--log", log) as port:
                for name, words, refusal in cases:
                    with self.subTest(name):
                        before = os.path.getsize(log) if os.path.exists(log) else 0
                        result = run(*login_options(port), "raw", *words)
                        self.assertEqual(result.returncode, 255)
                        sent = os.path.exists(log) and os.path.getsize(log) > before
                        if refusal:
                            self.assertEqual(result.stderr, refusal + expected)
                            self.assertFalse(sent, "nothing reaches the system")
                        else:
                            # Sent as asked; the service answers 5 without a ManagedElement.
                            self.assertEqual(result.stdout.strip(), "Invoke method return with status : 5")
                            with open(log, "rb") as f:
                                self.assertIn(words[3].split("=")[0] + ">", f.read()[before:].decode())
            with open(log, encoding="utf-8") as f:
                self.assertIn(">&lt;1&amp;&gt;</p:\u00e9>", f.read(), "values stay escaped")

if __name__ == "__main__":
    unittest.main()
