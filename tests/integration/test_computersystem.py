"""The computersystem target against the simulator: show, the power words,
refused changes, enumerate, in text and JSON."""
import json
import os
import re
import tempfile
import unittest

from dashsim_run import login_json, login_options, simulator
from vantrel_run import run


def requests_of(log_path, action_suffix):
    """How many logged requests carry an action ending in `action_suffix`."""
    with open(log_path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    actions = re.findall(r"<wsa:Action[^>]*>([^<]*)</wsa:Action>", text)
    return sum(1 for action in actions if action.endswith(action_suffix))


class ComputerSystemTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)
        self.log = os.path.join(self.tmp.name, "sim.log")
        context = simulator("--log", self.log)
        self.port = context.__enter__()
        self.addCleanup(context.__exit__, None, None, None)

    def text(self, *words, target="computersystem[0]"):
        args = [*login_options(self.port)]
        if target:
            args += ["-t", target]
        return run(*args, *words)

    def json(self, *words, target="computersystem[0]", verbose=False):
        request = {**login_json(self.port), "Commands": list(words)}
        if target:
            request["t"] = target
        if verbose:
            request["IsVerbose"] = 1
        path = os.path.join(self.tmp.name, "in.json")
        with open(path, "w") as f:
            json.dump(request, f)
        result = run("-ji", path)
        return result, json.loads(result.stdout) if result.stdout.strip() else None

    def power_state(self):
        result = self.text("power", "status")
        self.assertEqual(result.returncode, 0, result.stderr)
        return result.stdout.split(": ", 1)[1].strip()

    def test_show_text(self):
        result = self.text("show")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("\nComputer System Instance 0\n", result.stdout)
        for line in ("Name                                : DASH-DESKTOP-01",
                     "Element Name                        : Office desktop 01",
                     "Current Power State                 : On",
                     "Supported Power Change Capabilities : Power State Settable,",
                     "Supported Power States              : On,",
                     "Dedicated To                        : Desktop"):
            self.assertIn(line, result.stdout)
        self.assertNotIn("Power On Time", result.stdout)
        verbose = self.text("-v", "1", "show")
        self.assertIn("Power On Time                       : N/A", verbose.stdout)
        self.assertIn("Request Supported Power States      : N/A", verbose.stdout)

    def test_show_json(self):
        result, record = self.json("SHOW")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(record["@odata.type"], "#ComputerSystem.v1_0_1.ComputerSystem")
        self.assertEqual(record["InstanceNumber"], 0)
        self.assertEqual(record["CurrentPowerState"], "On")
        self.assertEqual(record["PowerOnTime"], "N/A")
        self.assertEqual(record["SupportedPowerChangeCapabilities"],
                         ["Power State Settable", "Power Cycling Supported"])
        self.assertEqual(record["RequestSupportedPowerStates"], "N/A")
        self.assertEqual(record["Actions"]["#ComputerSystem.Reset"]["ResetType@Redfish.AllowableValues"],
                         ["On", "ForceOff", "GracefulShutdown", "ForceRestart", "Nmi", "GracefulRestart",
                          "ForceOn"])
        self.assertEqual(record["Boot"]["BootSourceOverrideTarget@Redfish.AllowableValues"],
                         ["None", "Pxe", "Usb", "Hdd", "BiosSetup", "UefiTarget", "UefiHttp"])
        star, starred = self.json("show", target="computersystem[*]")
        self.assertEqual(starred["InstanceNumber"], -2)

    def test_power_words_change_the_simulated_state(self):
        rows = [
            ("offgraceful", "Off Graceful", "Off - Soft"),
            ("ON", "On", "On"),
            ("8", "Off", "Off - Soft"),
            ("cycle", "Cycle", "On"),
            ("hibernate", "Hibernate", "Hibernate (Off - Soft)"),
            ("on", "On", "On"),
            ("reset", "Reset", "On"),
            ("sleep", "Sleep", "Sleep -Deep"),
            ("restart", "Reset Graceful", "On"),
            ("cycleoffsoft", "Cycle Off Soft", "On"),
        ]
        for word, name, state in rows:
            with self.subTest(word=word):
                result = self.text("power", word)
                self.assertEqual(result.stdout.strip(), "Power state '%s' was applied successfully" % name)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(self.power_state(), state)

    def test_refused_state_fails_before_any_request(self):
        before = requests_of(self.log, "RequestPowerStateChange")
        text = self.text("power", "sleeplight")
        self.assertEqual(text.returncode, 255)
        self.assertEqual(text.stderr, "Error: Power Operation failed\nReason: Function returned with failure : "
                         "CIM_PowerManagementCapabilities::getPowerStatesSupported : Not Supported\n")
        verbose = self.text("-v", "1", "power", "offhard")
        self.assertIn("Error: Function returned with failure : "
                      "CIM_PowerManagementCapabilities::getPowerStatesSupported : Not Supported", verbose.stderr)
        result, record = self.json("power", "sleeplight")
        self.assertEqual(result.returncode, 255)
        self.assertEqual(record["ErrorCode"], -1)
        self.assertEqual(record["ErrorMessage"], "Power Operation Failed")
        self.assertEqual(requests_of(self.log, "RequestPowerStateChange"), before)
        self.assertEqual(self.power_state(), "On")

    def test_power_words_in_json(self):
        result, record = self.json("power", "shutdown")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(record, {"ErrorCode": 0, "ErrorMessage": "Power state 'Off Graceful' was applied successfully",
                                  "VerboseMessage": ""})
        _, status = self.json("power", "Status")
        self.assertEqual(status["PowerState"], "Off - Soft")
        self.assertEqual(status["@odata.id"], "/DASH/v1/Systems/DASH-DESKTOP-01")
        self.assertEqual(status["SupportedPowerStates"], "N/A")
        _, supported = self.json("power", "supportedstates")
        self.assertEqual(supported["Supported Power States (Code - Name)"][0], "2 - On")
        _, available = self.json("power", "availablestates2")
        self.assertEqual(available["Available Power States"][0]["Name"], "Sleep -Deep")
        _, names = self.json("power", "powerstatestring")
        self.assertEqual(len(names["Power States"]), 16)
        self.assertEqual(names["Power States"][0], {"Code": 1, "Name": "Other"})
        bad, invalid = self.json("power", "Foo")
        self.assertEqual(bad.returncode, 255)
        self.assertEqual(invalid["ErrorMessage"], "Invalid Power Command 'Foo'")

    def test_text_power_lists_and_errors(self):
        available = self.text("power", "availablestates")
        self.assertIn("Available Power States (Code - Name ): 4 - Sleep -Deep,\n", available.stdout)
        wrong = self.text("power", "Foo")
        self.assertEqual(wrong.returncode, 255)
        self.assertEqual(wrong.stderr, "\nError: Invalid power command 'Foo'\n")

    def test_enumerate_computersystem(self):
        text = self.text("enumerate", "computersystem", target=None)
        self.assertEqual(text.returncode, 0, text.stderr)
        self.assertIn("\nComputer System Instance 0\nName                                : DASH-DESKTOP-01",
                      text.stdout)
        result, document = self.json("enumerate", "computersystem", target=None)
        self.assertEqual(result.returncode, 0, result.stderr)
        # The management controller is a computer system too, listed after the desktop.
        self.assertEqual([m["Name"] for m in document["Members"]], ["DASH-DESKTOP-01", "DASH-MC-01"])
        self.assertEqual(document["Members"][0]["CurrentPowerState"], "On")
        self.assertEqual(document["Members"][0]["InstanceNumber"], 0)

    def test_paths_and_words_the_target_refuses(self):
        rows = [
            (["-t", "computersystem[0]/processor", "show"], "Invalid instance number in 'processor'\n"),
            (["-t", "computersystem[0]/battery[0]", "show"], "Invalid target path at 'battery[0]'\n"),
            (["-t", "computersystem[3]", "show"], "No matching instance found in 'computersystem[3]'\n"),
            (["-t", "computersystem[0]", "enumerate"], "enumerate needs to be followed by the type\n"),
            (["-t", "computersystem[0]", "enumerate", "Fan"], "Invalid request to enumerate 'Fan'\n"),
            (["-t", "computersystem[0]", "POWER", "on"], "Invalid command\n"),
        ]
        for args, message in rows:
            with self.subTest(args=args):
                result = run(*login_options(self.port), *args)
                self.assertEqual(result.stderr, message)
                self.assertEqual(result.returncode, 255)

    def test_user_add_creates_an_account(self):
        result = self.text("user", "add", "operator7", "Pass-w0rd!")
        self.assertEqual(result.returncode, 0, result.stderr)
        listed = run(*login_options(self.port), "enumerate", "user")
        self.assertIn("operator7", listed.stdout)


class AssociationFilterOnlyTest(unittest.TestCase):
    """A controller that lists no association class without a filter: the
    power state cannot be read, the capabilities are still reached by walking
    from the system to its service."""

    def test_capabilities_are_read_through_the_walk(self):
        capability_rows = ("Supported Power Change Capabilities : Power State Settable,",
                           "Supported Power States              : On,")
        with simulator("--association-filter-only") as port:
            def text(*words, target="computersystem[0]"):
                return run(*login_options(port), *(["-t", target] if target else []), *words)
            for words, target in ((["show"], "computersystem[0]"), (["enumerate", "computersystem"], None)):
                with self.subTest(words=words):
                    result = text(*words, target=target)
                    self.assertEqual(result.returncode, 0, result.stderr)
                    for row in capability_rows:
                        self.assertIn(row, result.stdout)
            supported = text("power", "supportedstates")
            self.assertEqual(supported.returncode, 0, supported.stderr)
            self.assertTrue(supported.stdout.strip().startswith("Supported Power States (Code - Name ): 2 - On,"),
                            supported.stdout)
            request = {**login_json(port), "Commands": ["show"], "t": "computersystem[0]"}
            with tempfile.TemporaryDirectory() as tmp:
                path = os.path.join(tmp, "in.json")
                with open(path, "w") as f:
                    json.dump(request, f)
                result = run("-ji", path)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(json.loads(result.stdout)["SupportedPowerChangeCapabilities"],
                             ["Power State Settable", "Power Cycling Supported"])


class PowerJobTest(unittest.TestCase):
    """A system that answers power changes with a job (4096 and a CIM_ConcreteJob)."""

    def test_power_change_through_a_job(self):
        with tempfile.TemporaryDirectory() as tmp:
            log = os.path.join(tmp, "sim.log")
            # One read completes the job, so the command needs no poll interval.
            with simulator("--power-job", "--job-polls", "1", "--log", log) as port:
                def text(*words):
                    return run(*login_options(port), "-t", "computersystem[0]", *words)
                for word, name, state in (("offgraceful", "Off Graceful", "Off - Soft"), ("on", "On", "On")):
                    with self.subTest(word=word):
                        result = text("power", word)
                        self.assertEqual((result.returncode, result.stdout.strip()),
                                         (0, "Power state '%s' was applied successfully" % name), result.stderr)
                        status = text("power", "status")
                        self.assertEqual(status.stdout.split(": ", 1)[1].strip(), state)
                with open(log, encoding="utf-8", errors="replace") as f:
                    logged = f.read()
                self.assertEqual(len(re.findall(r"ReturnValue>4096<", logged)), 2)
                self.assertGreaterEqual(len(re.findall(r"CIM_ConcreteJob</wsman:ResourceURI>", logged)), 2)


if __name__ == "__main__":
    unittest.main()
