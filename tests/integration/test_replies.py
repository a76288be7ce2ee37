"""Replies of controllers that misbehave, as the user sees them: enumerations that never end, replies that
cannot be read, faults on a target's enumeration, items without their wrapper, a system without power
capabilities. Each must end in a report of what happened, never in an empty or N/A answer with exit 0."""
import json
import os
import re
import tempfile
import unittest

from dashsim_run import DESKTOP, login_json, login_options, simulator
from vantrel_run import run


def actions_logged(log_path):
    with open(log_path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    return [a.rsplit("/", 1)[1] for a in re.findall(r"<wsa:Action[^>]*>([^<]*)</wsa:Action>", text)]


class RepliesTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)

    def serve(self, *extra, fixture=DESKTOP):
        """Starts the simulator with `extra` for this test; returns its port and its log path."""
        log = os.path.join(self.tmp.name, "sim%d.log" % len(os.listdir(self.tmp.name)))
        context = simulator("--log", log, *extra, fixture=fixture)
        port = context.__enter__()
        self.addCleanup(context.__exit__, None, None, None)
        return port, log

    def json(self, port, *words, target=None, verbose=True):
        request = {**login_json(port), "Commands": list(words), "IsVerbose": 1 if verbose else 0}
        if target:
            request["t"] = target
        path = os.path.join(self.tmp.name, "in.json")
        with open(path, "w") as f:
            json.dump(request, f)
        result = run("-ji", path)
        return result, json.loads(result.stdout) if result.stdout.strip() else None

    def test_an_enumeration_that_never_ends_is_stopped_and_its_context_released(self):
        port, log = self.serve("--misreply", "CIM_ComputerSystem/*=stall")
        for words in (["-t", "computersystem[0]", "show"], ["-t", "computersystem[0]", "power", "status"],
                      ["enumerate", "computersystem"]):
            with self.subTest(words=words):
                result = run(*login_options(port), "-v", "1", *words, timeout=120)
                self.assertEqual(result.returncode, 255, result.stdout)
                self.assertIn("Enumeration stopped: a Pull brought no items and the same context back",
                              result.stdout + result.stderr)
        actions = actions_logged(log)
        self.assertLess(actions.count("Pull"), 10)
        self.assertEqual(actions.count("Release"), 3)

    def test_replies_that_cannot_be_read_say_why(self):
        rows = [
            ("undeclared-prefix", "Reply is not well-formed XML", "Namespace prefix zz on Note is not defined"),
            ("truncated", "Reply is not well-formed XML", "line "),
            ("doctype", "Reply refused: it carries a DOCTYPE", ""),
            ("empty", "Empty reply", ""),
            ("oversized", "Reply too large (over 8 MiB)", ""),
        ]
        for kind, reason, detail in rows:
            with self.subTest(kind=kind):
                port, _ = self.serve("--misreply", "CIM_ComputerSystem/Enumerate=" + kind)
                result = run(*login_options(port), "-v", "1", "enumerate", "computersystem", timeout=120)
                self.assertEqual(result.returncode, 255, result.stdout)
                self.assertNotIn("Computer System Instance", result.stdout)
                self.assertIn(reason, result.stdout + result.stderr)
                self.assertIn(detail, result.stdout + result.stderr)
                shown, record = self.json(port, "show", target="computersystem[0]")
                self.assertEqual(shown.returncode, 255, shown.stdout)
                self.assertIn(reason, record["VerboseMessage"])
                self.assertIn(detail, record["VerboseMessage"])

    def test_a_reply_that_cannot_be_read_while_connecting_says_why(self):
        rows = [
            ("empty", "Empty reply"),
            ("doctype", "Reply refused: it carries a DOCTYPE"),
            ("truncated", "Reply is not well-formed XML (line "),
            ("undeclared-prefix", "Reply is not well-formed XML (line "),
        ]
        for kind, reason in rows:
            with self.subTest(kind=kind):
                port, _ = self.serve("--misreply", "CIM_ElementConformsToProfile/Enumerate=" + kind)
                for words in (["enumerate", "computersystem"], ["-t", "computersystem[0]", "show"]):
                    result = run(*login_options(port), *words)
                    self.assertEqual(result.returncode, 255, result.stdout)
                    shown = [line for line in result.stderr.splitlines() if line]
                    self.assertEqual(shown[0], "Error: Unknown HTTP/HTTPS Error", shown)
                    self.assertTrue(shown[1].startswith("Reason: " + reason), shown)
                answer, record = self.json(port, "show", target="computersystem[0]", verbose=False)
                self.assertEqual(answer.returncode, 255)
                self.assertTrue(record["VerboseMessage"].startswith(reason), record)

    def test_a_fault_on_a_targets_enumeration_keeps_the_not_found_text_and_shows_the_reason(self):
        port, _ = self.serve("--fault-on", "CIM_ComputerSystem/Enumerate=wsa:DestinationUnreachable")
        text = run(*login_options(port), "-v", "1", "-t", "computersystem[0]", "show")
        self.assertEqual(text.returncode, 255)
        self.assertIn("No matching instance found in 'computersystem[0]'", text.stderr + text.stdout)
        for shown in (text.stderr + text.stdout,):
            self.assertIn("wsa:DestinationUnreachable", shown)
            self.assertIn("Fault injected for CIM_ComputerSystem/Enumerate.", shown)
        result, record = self.json(port, "show", target="computersystem[0]")
        self.assertEqual(result.returncode, 255)
        self.assertEqual(record["ErrorMessage"], "No matching instance found in 'computersystem[0]'")
        self.assertIn("wsa:DestinationUnreachable", record["VerboseMessage"])
        self.assertIn("Fault injected for CIM_ComputerSystem/Enumerate.", record["VerboseMessage"])

    def test_items_without_the_item_wrapper_fail_with_the_reason(self):
        port, _ = self.serve("--misreply", "*/Enumerate=bare-items")
        for words in (["enumerate", "user"], ["enumerate", "computersystem"], ["-t", "computersystem[0]", "show"]):
            with self.subTest(words=words):
                result = run(*login_options(port), *words)
                self.assertEqual(result.returncode, 255, result.stdout)
                self.assertNotIn("Instance 0", result.stdout)
                self.assertIn("Reason: Reply holds an instance without its wsman:Item wrapper",
                              result.stderr.splitlines())
        # Only the power association comes without the wrapper: the system is read and shown, its power
        # rows cannot be, and the command says so.
        port, _ = self.serve("--misreply", "CIM_AssociatedPowerManagementService/Enumerate=bare-items")
        result = run(*login_options(port), "-t", "computersystem[0]", "show")
        self.assertEqual(result.returncode, 255, result.stdout)
        self.assertIn("Instance 0", result.stdout)
        self.assertEqual(result.stderr.splitlines(),
                         ["Error: could not read CIM_AssociatedPowerManagementService",
                          "Reason: Reply holds an instance without its wsman:Item wrapper"])

    def test_endless_enumerations_end_at_once_with_the_reason(self):
        stopped = "Enumeration stopped: no progress, two Pulls in a row brought no new item"
        rows = [
            {"switch": "CIM_Account/*=stall", "words": ["enumerate", "user"],
             "lines": ["User(s) not found",
                       "Reason: Enumeration stopped: a Pull brought no items and the same context back"]},
            {"switch": "CIM_Account/*=repeat", "words": ["-t", "user[0]", "show"],
             "lines": ["No matching instance found in 'user[0]'", "Reason: " + stopped]},
            {"switch": "CIM_Account/*=repeat-new-context", "words": ["enumerate", "user"],
             "lines": ["User(s) not found", "Reason: " + stopped]},
            # The fan is read and shown, then its sensors' association runs into the endless peer.
            {"switch": "CIM_Sensor/*=repeat", "words": ["-t", "fan[0]", "show"], "shown": True,
             "lines": ["Error: could not read CIM_Sensor", "Reason: " + stopped]},
            # The accounts are read and shown, then their roles' association runs into it.
            {"switch": "CIM_MemberOfCollection/*=repeat", "words": ["enumerate", "user"], "shown": True,
             "lines": ["Error: could not read CIM_MemberOfCollection", "Reason: " + stopped]},
        ]
        for row in rows:
            with self.subTest(switch=row["switch"], words=row["words"]):
                port, log = self.serve("--misreply", row["switch"])
                result = run(*login_options(port), *row["words"], timeout=30)
                self.assertEqual(result.returncode, 255, result.stdout)
                self.assertEqual("Instance 0" in result.stdout, row.get("shown", False))
                shown = [line for line in result.stderr.splitlines() if line]
                self.assertEqual(shown[:len(row["lines"])], row["lines"])
                actions = actions_logged(log)
                # Every stopped enumeration took at most three Pulls and gave its context back.
                self.assertLessEqual(actions.count("Pull"), 3 * actions.count("Release"))
                self.assertGreaterEqual(actions.count("Release"), 1)

    def test_a_failure_to_read_keeps_the_not_found_text_and_adds_the_reason(self):
        def misreply(kind):
            return lambda cls: ["--misreply", cls + "/Enumerate=" + kind]
        rows = [
            {"name": "truncated", "switches": misreply("truncated"),
             "reason": "Reason: Reply is not well-formed XML (line ", "detail": "Premature end of data"},
            {"name": "undeclared prefix", "switches": misreply("undeclared-prefix"),
             "reason": "Reason: Reply is not well-formed XML (line ",
             "detail": "Namespace prefix zz on Note is not defined"},
            {"name": "doctype", "switches": misreply("doctype"), "reason": "Reason: Reply refused: it carries a DOCTYPE"},
            {"name": "empty", "switches": misreply("empty"), "reason": "Reason: Empty reply"},
            {"name": "oversized", "switches": misreply("oversized"), "reason": "Reason: Reply too large (over 8 MiB)"},
            {"name": "bare items", "switches": misreply("bare-items"),
             "reason": "Reason: Reply holds an instance without its wsman:Item wrapper"},
            {"name": "fault", "switches": lambda cls: ["--fault-on", cls + "/Enumerate=wsa:DestinationUnreachable"],
             "reason": "Reason: wsa:DestinationUnreachable (Fault injected for "},
            {"name": "time-out", "switches": misreply("late"), "options": ["-T", "1"],
             "reason": "Reason: Read failed (timeout or connection lost)"},
        ]
        commands = [(["enumerate", "user"], "User(s) not found"),
                    (["-t", "computersystem[0]", "show"], "No matching instance found in 'computersystem[0]'")]
        for row in rows:
            port, _ = self.serve(*row["switches"]("CIM_Account"), *row["switches"]("CIM_ComputerSystem"))
            for words, not_found in commands:
                with self.subTest(row["name"], words=words):
                    result = run(*login_options(port), *row.get("options", []), *words)
                    self.assertEqual(result.returncode, 255, result.stdout)
                    shown = [line for line in result.stderr.splitlines() if line]
                    self.assertEqual(shown[0], not_found)
                    self.assertTrue(shown[1].startswith(row["reason"]), shown)
                    self.assertIn(row.get("detail", ""), shown[1])

    def test_a_fault_on_a_walk_below_a_target_keeps_the_not_found_text_and_adds_the_reason(self):
        rows = [
            {"target": "computersystem[0]/fan[0]", "switches": ["--fault-on", "CIM_SystemDevice/Enumerate"],
             "reason": "wsman:InternalError (Fault injected for CIM_SystemDevice/Enumerate.)"},
            # A controller that serves associations only through the filter, and refuses that filter too.
            {"target": "computersystem[0]/user[0]",
             "switches": ["--association-filter-only", "--fault-on", "CIM_AccountOnSystem/Enumerate=wsman:AccessDenied"],
             "reason": "wsman:AccessDenied (Fault injected for CIM_AccountOnSystem/Enumerate.)"},
            {"target": "processor[0]/sensor[0]", "switches": ["--fault-on", "CIM_AssociatedSensor/Enumerate"],
             "reason": "wsman:InternalError (Fault injected for CIM_AssociatedSensor/Enumerate.)"},
        ]
        for row in rows:
            with self.subTest(row["target"]):
                port, _ = self.serve(*row["switches"])
                word = row["target"].rsplit("/", 1)[1]
                not_found = "No matching instance found in '%s'" % word
                result = run(*login_options(port), "-t", row["target"], "show")
                self.assertEqual(result.returncode, 255, result.stdout)
                self.assertEqual([line for line in result.stderr.splitlines() if line],
                                 [not_found, "Reason: " + row["reason"]])
                verbose = run(*login_options(port), "-v", "1", "-t", row["target"], "show")
                self.assertIn("Error: CIM Error : " + row["reason"], verbose.stderr.splitlines())
                answer, record = self.json(port, "show", target=row["target"], verbose=False)
                self.assertEqual(answer.returncode, 255)
                self.assertEqual(record, {"ErrorCode": -1, "ErrorMessage": not_found,
                                          "VerboseMessage": "CIM Error : " + row["reason"]})

    def test_supported_states_without_a_capabilities_instance_say_there_are_none(self):
        with open(DESKTOP, encoding="utf-8") as f:
            fixture = json.load(f)
        cimv2 = fixture["namespaces"]["root/cimv2"]
        del cimv2["CIM_PowerManagementCapabilities"]
        cimv2["CIM_ElementCapabilities"] = [
            a for a in cimv2["CIM_ElementCapabilities"]
            if a["Capabilities"]["class"] != "CIM_PowerManagementCapabilities"]
        path = os.path.join(self.tmp.name, "nocaps.json")
        with open(path, "w", encoding="utf-8") as f:
            json.dump(fixture, f)
        port, _ = self.serve(fixture=path)
        text = run(*login_options(port), "-t", "computersystem[0]", "power", "supportedstates")
        self.assertEqual((text.returncode, text.stdout.strip()), (0, "Supported Power States              : N/A"))
        result, record = self.json(port, "power", "supportedstates", target="computersystem[0]", verbose=False)
        self.assertEqual(result.returncode, 0)
        self.assertEqual(record, {"ErrorCode": 0, "ErrorMessage": "Supported Power States - N/A",
                                  "VerboseMessage": ""})


class ManyFaultsOneSystemTest(unittest.TestCase):
    """One simulator that misbehaves on several classes at once, each read by other commands: every failure says
    why at the default verbosity, `enumerate all` keeps every section it can read, and an item sent twice is
    listed once."""
    STOPPED = "Enumeration stopped: no progress, two Pulls in a row brought no new item"
    SWITCHES = [
        "--fault-on", "CIM_ElementSettingData/Enumerate",
        # The Enumerate answered without items and a context the Pull then finds invalid.
        "--misreply", "CIM_BindsTo/*=stall",
        "--misreply", "CIM_AssociatedPowerManagementService/*=repeat",
        # Every item but the last again at the head of the next Pull.
        "--misreply", "CIM_Sensor/*=resend",
        "--misreply", "CIM_Account/*=resend",
    ]

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.context = simulator(*cls.SWITCHES)
        cls.port = cls.context.__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.context.__exit__(None, None, None)
        cls.tmp.cleanup()

    def text(self, *words):
        return run(*login_options(self.port), *words, timeout=120)

    def json(self, words, target=None):
        request = {**login_json(self.port), "Commands": list(words)}
        if target:
            request["t"] = target
        path = os.path.join(self.tmp.name, "in.json")
        with open(path, "w") as f:
            json.dump(request, f)
        result = run("-ji", path, timeout=120)
        return result, json.loads(result.stdout)

    def test_every_failure_says_why_at_the_default_verbosity(self):
        fault = "wsman:InternalError (Fault injected for CIM_ElementSettingData/Enumerate.)"
        invalid = "wsen:InvalidEnumerationContext (The enumeration context is not valid.)"
        rows = [
            {"words": ["enumerate", "bootconfig"], "reason": fault},
            {"words": ["enumerate", "textredirection"], "reason": invalid},
            {"words": ["enumerate", "ipconfiguration"], "reason": fault},
            {"words": ["-t", "computersystem[0]", "power", "status"], "reason": self.STOPPED},
            {"words": ["raw", "gi", "CIM_ComputerSystem?CreationClassName=CIM_ComputerSystem,Name=nohost"],
             "reason": "wsa:DestinationUnreachable (", "json": False},
        ]
        for row in rows:
            with self.subTest(words=row["words"]):
                result = self.text(*row["words"])
                self.assertEqual(result.returncode, 255, result.stdout)
                reasons = [line for line in (result.stdout + result.stderr).splitlines()
                           if line.startswith("Reason: ")]
                self.assertTrue(reasons and reasons[0].startswith("Reason: " + row["reason"]),
                                result.stdout + result.stderr)
                if not row.get("json", True):
                    continue
                target = row["words"][1] if row["words"][0] == "-t" else None
                words = row["words"][2:] if target else row["words"]
                answer, record = self.json(words, target)
                self.assertEqual(answer.returncode, 255, answer.stdout)
                self.assertEqual(record["ErrorCode"], -1)
                self.assertIn(row["reason"], record["VerboseMessage"])

    def test_enumerate_all_keeps_every_section_that_could_be_read(self):
        listing = self.text("enumerate", "all")
        self.assertEqual(listing.returncode, 255, listing.stderr)
        frame = "=" * 80
        self.assertIn("%s\nComputer System\n%s\n\nError: %s\n" % (frame, frame, self.STOPPED), listing.stdout)
        for title in ("Processor (2 instances)", "Sensor (4 instances)", "User (2 instances)"):
            self.assertIn("\n%s\n" % title, listing.stdout)
        self.assertNotIn("Connection Failed", listing.stdout + listing.stderr)
        answer, document = self.json(["enumerate", "all"])
        self.assertEqual(answer.returncode, 255, answer.stderr)
        # The reason as VerboseMessage, as every failure's JSON answer gives it.
        self.assertEqual(document["computersystem"], {"ErrorCode": -1, "ErrorMessage": self.STOPPED,
                                                      "VerboseMessage": self.STOPPED})
        self.assertEqual(len(document["processor"]["Members"]), 2)
        self.assertNotIn("Connection Failed", answer.stdout)

    def test_an_item_sent_again_is_listed_once(self):
        answer, users = self.json(["enumerate", "user"])
        self.assertEqual(answer.returncode, 0, answer.stdout)
        self.assertEqual([m["UserId"] for m in users["Members"]], ["admin", "operator"])
        _answer, document = self.json(["enumerate", "all"])
        self.assertEqual([m["DeviceID"] for m in document["sensor"]["Members"]],
                         ["TempSensor0", "VoltSensor0", "FanSensor0", "FanSensor1"])
        self.assertEqual([m["UserId"] for m in document["user"]["Members"]], ["admin", "operator"])
        listing = self.text("enumerate", "sensor")
        self.assertEqual(listing.returncode, 0, listing.stderr)
        self.assertEqual(listing.stdout.count("FanSensor1"), 1, listing.stdout)


if __name__ == "__main__":
    unittest.main()
