"""How a redirection start ends when one of its steps is refused or its reply is lost, in text and in JSON alike:
the error with its reason, exit 255, the undo of what is known done (the simulator's request log shows which state
changes went out) and the state left behind (read back afterwards). A change whose reply was lost is not sent again,
and nothing more is sent on its account; an undo whose reply was lost is no success and says how to see the state."""
import json
import os
import re
import signal
import subprocess
import tempfile
import time
import unittest

from dashsim_run import login_json, login_options, simulator, switch_faults
from shares import share
from test_cut_replies import CUT
from test_json import json_documents
from vantrel_run import VANTREL, default_signals, run

TCR = ["-t", "textredirection[0]"]
USBR = ["-t", "usbredirection[0]"]
POWER_REFUSED = ["CIM_PowerManagementService/RequestPowerStateChange"]
TCR_SAP_REFUSED = ["CIM_TextRedirectionSAP/RequestStateChange"]
USBR_SAP_REFUSED = ["CIM_USBRedirectionSAP/RequestStateChange"]
# A lost power change sends nothing more: what the start enabled is said left enabled, each with how to see it.
RESTART_UNKNOWN = "Whether the system restarts is not known: the Text Redirection access point and the Text " \
                  "Redirection service are left enabled; see them with '-t textredirection[0] show' and 'raw ei " \
                  "CIM_TextRedirectionService'"
TCR_SAP_UNKNOWN = "the state of the Text Redirection access point is not known, and the Text Redirection service " \
                  "it enabled is left enabled; see them with '-t textredirection[0] show' and " \
                  "'raw ei CIM_TextRedirectionService'"
USBR_SAP_UNKNOWN = "the state of the USB Redirection access point is not known, and the USB Redirection service " \
                   "it enabled is left enabled; see them with '-t usbredirection[0] show' and " \
                   "'raw ei CIM_USBRedirectionService'"
# The service's own disable lost: the line names the service, and how to see it.
SERVICE_UNKNOWN = "Error: Disabling Session - the state of the Text Redirection service is not known; see it with " \
                  "'raw ei CIM_TextRedirectionService'"
# A lost disable of the access point: the service the start enabled gets no disable after it, and is said to be on.
SAP_UNDO_UNKNOWN = "Error: Disabling Session - " + TCR_SAP_UNKNOWN
# The simulator's fault for a refused request, as the reason shows it.
FAULT = "InternalError"

# Ends at once with exit 0: the session a start hands over is over when it returns.
TERMINAL = "#!/bin/sh\nexit 0\n"

ENABLE, DISABLE = "2", "3"


def changes(log_path, start):
    """The requests in the simulator's log from byte `start` on, one (class, method, state) each: the state asked
    for by a RequestStateChange or RequestPowerStateChange, else None."""
    with open(log_path, "rb") as f:
        f.seek(start)
        text = f.read().decode("utf-8", errors="replace")
    records = []
    for block in re.split(r"(?m)^=== request ", text)[1:]:
        request = block.partition("\n=== reply ")[0]
        if " /dashsim/" in request.partition("\n")[2].partition("\n")[0]:
            continue
        action = re.search(r"<wsa:Action[^>]*>([^<]*)<", request)
        if not action:
            records.append((None, None, None))
            continue
        resource = re.search(r"<wsman:ResourceURI[^>]*>([^<]*)<", request)
        state = re.search(r"<[\w:]*(?:RequestedState|PowerState)>(\d+)<", request)
        records.append((resource.group(1).rsplit("/", 1)[-1] if resource else None, action.group(1).rsplit("/", 1)[-1],
                        state.group(1) if state else None))
    return records


def state_changes(records):
    """The redirection state changes among `records`: (class, state)."""
    return [(cls, state) for cls, method, state in records if method == "RequestStateChange"]


def first(method, cls=None, state=None, nth=0):
    """A chooser of the request to cut: the nth `method` (on `cls`, asking `state`) of a run."""
    def choose(records):
        return [i for i, (c, m, s) in enumerate(records)
                if m == method and cls in (None, c) and state in (None, s)][nth]
    return choose


def unnamed(choose):
    """The request `choose` picks answered 4096 naming no job (its job runs all the same)."""
    return lambda records: {"unnamed-at": choose(records) + 1}


def tcr(state):
    return [("CIM_TextRedirectionService", ENABLE), ("CIM_TextRedirectionSAP", ENABLE)] + state


# What a start that enabled the access point sends to undo it.
TCR_UNDO = [("CIM_TextRedirectionSAP", DISABLE), ("CIM_TextRedirectionService", DISABLE)]
# An enable answered 4096 with no job named: asked off as one whose job had not ended, in the same words.
TCR_SERVICE_ASKED_OFF = "Activating Session - its job had not ended; the Text Redirection service is asked off; see " \
                        "it with 'raw ei CIM_TextRedirectionService'"
TCR_BOTH_ASKED_OFF = "Activating Session - its job had not ended; the Text Redirection access point and the Text " \
                     "Redirection service are asked off; see them with '-t textredirection[0] show' and 'raw ei " \
                     "CIM_TextRedirectionService'"
USBR_SERVICE_ASKED_OFF = "Activating Session - its job had not ended; the USB Redirection service is asked off; see " \
                         "it with 'raw ei CIM_USBRedirectionService'"
NOT_NAMED = "a job started that the system did not name"


class StartUndoTest(unittest.TestCase):
    """One simulator for the table, its faults switched per run, its state put back between rows."""

    SHARES = 3

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.log = os.path.join(cls.tmp.name, "sim.log")
        cls.terminal = os.path.join(cls.tmp.name, "terminal")
        with open(cls.terminal, "w") as f:
            f.write(TERMINAL)
        os.chmod(cls.terminal, 0o755)
        cls.context = simulator("--auth", "none", "--log", cls.log, "--job-polls", "1")
        cls.port = cls.context.__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.context.__exit__(None, None, None)
        cls.tmp.cleanup()

    def run_words(self, words, as_json, **switches):
        """Runs the words in text or as a JSON request with the simulator's switches; the result, all it wrote,
        and the requests the simulator saw."""
        switch_faults(self.port, switches)
        start = os.path.getsize(self.log) if os.path.exists(self.log) else 0
        env = {"VANTREL_TERMINAL_PROGRAM": self.terminal}
        if as_json:
            path = os.path.join(self.tmp.name, "in.json")
            with open(path, "w") as f:
                json.dump({**login_json(self.port), "t": words[1], "Commands": words[2:]}, f)
            result = run("-ji", path, env=env, timeout=120)
        else:
            result = run(*login_options(self.port), *words, env=env, timeout=120)
        return result, result.stdout + result.stderr, changes(self.log, start)

    def enabled_states(self):
        """The EnabledState of the text and USB redirection services and access points, by class."""
        switch_faults(self.port, {})
        states = {}
        for cls in ("CIM_TextRedirectionService", "CIM_TextRedirectionSAP", "CIM_USBRedirectionService",
                    "CIM_USBRedirectionSAP"):
            result = run(*login_options(self.port), "raw", "ei", cls)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            states[cls] = re.search(r"(?m)^\s*EnabledState\s*= (\d+)", result.stdout).group(1)
        return states

    def put_back(self):
        """Every service and access point Disabled, as the fixture has them."""
        for target in ("textredirection[0]", "usbredirection[0]"):
            run(*login_options(self.port), "-t", target, "disable")
        self.assertEqual(set(self.enabled_states().values()), {DISABLE})

    def test_a_start_ends_with_its_reason_and_undoes_what_is_known_done(self):
        # (name, words, the simulator's faults, the request to cut (chosen from a run with those faults alone),
        #  what text mode says, what JSON says (an ErrorMessage and a word of its VerboseMessage),
        #  the redirection state changes sent, whether any request follows the cut one, the states left)
        disabled = {"CIM_TextRedirectionService": DISABLE, "CIM_TextRedirectionSAP": DISABLE}
        rows = [
            ("reboot refused", TCR + ["starttcr"], POWER_REFUSED, None,
             "Error: Rebooting the system\nReason: ", ("Error Rebooting the system", FAULT),
             tcr(TCR_UNDO), disabled),
            ("access point enable refused", TCR + ["starttcr"], TCR_SAP_REFUSED, None,
             "Error: Activating Session\nReason: ", ("Error: Activating Session", FAULT),
             [("CIM_TextRedirectionService", ENABLE), ("CIM_TextRedirectionSAP", ENABLE),
              ("CIM_TextRedirectionService", DISABLE)], disabled),
            # A read changes nothing: no power change went out, so the start ends with the read's reason and
            # both disables go out.
            ("read lost before the reboot", TCR + ["starttcr"], [],
             first("Enumerate", "CIM_ComputerSystem"),
             "Error: Rebooting the system\nReason: " + CUT, ("Error Rebooting the system", CUT),
             tcr(TCR_UNDO), disabled),
            ("reboot reply lost", TCR + ["starttcr"], [], first("RequestPowerStateChange"),
             "Error: Rebooting the system\nReason: " + CUT + "\n" + RESTART_UNKNOWN,
             (RESTART_UNKNOWN, ""), tcr([]), None),
            ("undo of a refused reboot lost", TCR + ["starttcr"], POWER_REFUSED,
             first("RequestStateChange", "CIM_TextRedirectionSAP", DISABLE),
             SAP_UNDO_UNKNOWN + "\nReason: " + CUT, (SAP_UNDO_UNKNOWN, CUT), tcr(TCR_UNDO[:1]), None),
            # The service's own disable lost: its state is the one not known.
            ("undo of a refused reboot lost at the service", TCR + ["starttcr"], POWER_REFUSED,
             first("RequestStateChange", "CIM_TextRedirectionService", DISABLE),
             SERVICE_UNKNOWN + "\nReason: " + CUT, (SERVICE_UNKNOWN, CUT), tcr(TCR_UNDO), None),
            ("activate: access point refused", TCR + ["activate"], TCR_SAP_REFUSED, None,
             "Error: Activating Session\nReason: ", ("Activating Session", FAULT),
             [("CIM_TextRedirectionService", ENABLE), ("CIM_TextRedirectionSAP", ENABLE),
              ("CIM_TextRedirectionService", DISABLE)], disabled),
            # The access point's enable may have been made: nothing more is sent, and the service enabled a
            # moment before is said to be left enabled.
            ("access point enable reply lost", TCR + ["starttcr"], [],
             first("RequestStateChange", "CIM_TextRedirectionSAP", ENABLE),
             "Error: Activating Session - " + TCR_SAP_UNKNOWN + "\nReason: " + CUT,
             ("Error: Activating Session - " + TCR_SAP_UNKNOWN, CUT), tcr([]), None),
            ("activate: access point enable reply lost", TCR + ["activate"], [],
             first("RequestStateChange", "CIM_TextRedirectionSAP", ENABLE),
             "Error: Activating Session - " + TCR_SAP_UNKNOWN + "\nReason: " + CUT,
             ("Activating Session - " + TCR_SAP_UNKNOWN, CUT), tcr([]), None),
            ("usb activate: access point enable reply lost", USBR + ["activate"], [],
             first("RequestStateChange", "CIM_USBRedirectionSAP", ENABLE),
             "Error: Activating Session - " + USBR_SAP_UNKNOWN + "\nReason: " + CUT,
             ("Activating Session - " + USBR_SAP_UNKNOWN, CUT),
             [("CIM_USBRedirectionService", ENABLE), ("CIM_USBRedirectionSAP", ENABLE)], None),
            ("usb activate: access point refused", USBR + ["activate"], USBR_SAP_REFUSED, None,
             "Error: Activating Session\nReason: ", ("Activating Session", FAULT),
             [("CIM_USBRedirectionService", ENABLE), ("CIM_USBRedirectionSAP", ENABLE),
              ("CIM_USBRedirectionService", DISABLE)],
             {"CIM_USBRedirectionService": DISABLE, "CIM_USBRedirectionSAP": DISABLE}),
            # An enable answered 4096 naming no job, per start word: asked off, and said so.
            ("service enable answered without a job", TCR + ["starttcr"], [],
             unnamed(first("RequestStateChange", "CIM_TextRedirectionService", ENABLE)),
             "Error: " + TCR_SERVICE_ASKED_OFF + "\nReason: ", ("Error: " + TCR_SERVICE_ASKED_OFF, NOT_NAMED),
             [("CIM_TextRedirectionService", ENABLE), ("CIM_TextRedirectionService", DISABLE)], disabled),
            ("activate: access point enable answered without a job", TCR + ["activate"], [],
             unnamed(first("RequestStateChange", "CIM_TextRedirectionSAP", ENABLE)),
             "Error: " + TCR_BOTH_ASKED_OFF + "\nReason: ", (TCR_BOTH_ASKED_OFF, NOT_NAMED), tcr(TCR_UNDO), disabled),
            ("usb activate: service enable answered without a job", USBR + ["activate"], [],
             unnamed(first("RequestStateChange", "CIM_USBRedirectionService", ENABLE)),
             "Error: " + USBR_SERVICE_ASKED_OFF + "\nReason: ", (USBR_SERVICE_ASKED_OFF, NOT_NAMED),
             [("CIM_USBRedirectionService", ENABLE), ("CIM_USBRedirectionService", DISABLE)],
             {"CIM_USBRedirectionService": DISABLE, "CIM_USBRedirectionSAP": DISABLE}),
        ]
        for name, words, faults, cut, text_said, json_said, sent, left in share(rows):
            for as_json in (False, True):
                with self.subTest(row=name, json=as_json):
                    self.put_back()
                    switches = {"fault-on": faults}
                    if cut:
                        _, shown, clean = self.run_words(words, as_json, **switches)
                        picked = cut(clean)
                        switches.update(picked if isinstance(picked, dict) else {"drop-after": picked})
                        self.put_back()
                    result, shown, records = self.run_words(words, as_json, **switches)
                    self.assertEqual(result.returncode, 255, shown)
                    self.assertNotIn("Successful", shown)
                    if as_json:
                        documents = json_documents(result.stdout)
                        matching = [d for d in documents if d.get("ErrorMessage") == json_said[0]]
                        self.assertTrue(matching, shown)
                        self.assertIn(json_said[1], matching[-1]["VerboseMessage"], shown)
                    else:
                        self.assertIn(text_said, shown)
                    self.assertEqual(state_changes(records), sent, shown)
                    if left is None:
                        # Nothing went out after the lost reply: its change is not sent again.
                        self.assertEqual(len(records), switches["drop-after"] + 1, "requests after the lost reply")
                    else:
                        states = self.enabled_states()
                        self.assertEqual({k: states[k] for k in left}, left)

    def test_the_undo_after_a_session_is_no_success_when_its_reply_is_lost(self):
        # The terminal session ended by itself; the disable that follows it lost its reply.
        words = TCR + ["starttcr"]
        # (No listing is read before the disable any more: the disable goes where the activate's enable went.)
        for name, cut in share((("the access point's disable", first("RequestStateChange", "CIM_TextRedirectionSAP",
                                                                     DISABLE)),)):
            with self.subTest(cut=name):
                self.put_back()
                whole, shown, clean = self.run_words(words, False)
                self.assertEqual(whole.returncode, 0, shown)
                self.assertIn("Text Redirection Successful", shown)
                self.put_back()
                drop_after = cut(clean)
                result, shown, records = self.run_words(words, False, **{"drop-after": drop_after})
                self.assertEqual(result.returncode, 255, shown)
                self.assertIn(SAP_UNDO_UNKNOWN + "\nReason: " + CUT, shown)
                self.assertNotIn("Successful", shown)
                self.assertEqual(len(records), drop_after + 1, "requests after the lost reply")


if __name__ == "__main__":
    unittest.main()


class InterruptedEnableTest(unittest.TestCase):
    """Ctrl+C, SIGTERM or a closed terminal while an enable waits for its job: what it switched on is switched off
    again, in text and JSON alike, and the program ends by the signal. The simulator's jobs finish at their third read
    (the first comes with the job's answer), so each enable sleeps once between its reads."""

    SHARES = 2

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)

    def start(self, words, as_json):
        command = [VANTREL, *login_options(self.port), *words]
        if as_json:
            path = os.path.join(self.tmp.name, "in.json")
            with open(path, "w") as f:
                json.dump({**login_json(self.port), "t": words[1], "Commands": words[2:]}, f)
            command = [VANTREL, "-ji", path]
        environment = dict(os.environ, VANTREL_TERMINAL_PROGRAM="/bin/true")
        environment.pop("VANTREL_DEBUG_OUTPUT", None)
        return subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                env=environment, preexec_fn=default_signals)

    def wait_for_job_read(self, process, start, cls):
        """Until the job of `cls`'s enable has been read once: the enable then sleeps before its next read."""
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline and process.poll() is None:
            records = changes(self.log, start)
            asked = [i for i, (c, m, s) in enumerate(records) if c == cls and m == "RequestStateChange" and s == ENABLE]
            if asked and any(c == "CIM_ConcreteJob" for c, _, _ in records[asked[0] + 1:]):
                return
            time.sleep(0.05)
        self.fail("no job read of the enable of %s: %s" % (cls, process.communicate()[0] if process.poll() else ""))

    def test_an_interrupted_enable_switches_off_what_it_switched_on(self):
        text = {"CIM_TextRedirectionService": DISABLE, "CIM_TextRedirectionSAP": DISABLE}
        usb = {"CIM_USBRedirectionService": DISABLE, "CIM_USBRedirectionSAP": DISABLE}
        both = (signal.SIGTERM, signal.SIGHUP)
        # (words, the class whose enable is interrupted, the signals, the states left). Each switch-off waits for
        # its job too (20 s), so an access point's row takes a minute: one signal each there.
        rows = [
            (TCR + ["activate"], "CIM_TextRedirectionService", both, text),
            (TCR + ["activate"], "CIM_TextRedirectionSAP", (signal.SIGHUP,), text),
            (USBR + ["activate"], "CIM_USBRedirectionSAP", (signal.SIGTERM,), usb),
            # JSON mode's start had no interruption of its own: it died and left both on.
            (TCR + ["starttcr"], "CIM_TextRedirectionService", both, text),
        ]
        for words, cls, signals, left in share(rows):
            for as_json in (False, True):
                for sig in signals:
                    with self.subTest(words=" ".join(words[2:]), enable=cls, json=as_json, signal=sig.name):
                        # A simulator of its own, as the fixture has it: every change there takes 20 s.
                        self.log = os.path.join(self.tmp.name, "sim-%s-%d-%s.log" % (cls, as_json, sig.name))
                        context = simulator("--auth", "none", "--log", self.log, "--job-polls", "3")
                        self.port = context.__enter__()
                        self.addCleanup(context.__exit__, None, None, None)
                        start = 0
                        process = self.start(words, as_json)
                        self.addCleanup(lambda p=process: p.poll() is None and p.kill())
                        self.wait_for_job_read(process, start, cls)
                        process.send_signal(sig)
                        # A generous ceiling: the switch-offs wait for their jobs.
                        shown = process.communicate(timeout=150)[0]
                        self.assertEqual(process.returncode, -sig, shown)
                        for state_class, state in left.items():
                            result = run(*login_options(self.port), "raw", "ei", state_class)
                            found = re.search(r"(?m)^\s*EnabledState\s*= (\d+)", result.stdout)
                            self.assertEqual((state_class, found and found.group(1)), (state_class, state), shown)
