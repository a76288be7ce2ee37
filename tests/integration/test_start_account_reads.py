"""The account table's rows where a read, not a change, meets a fault, and the changes whose job never ends. A start's
ending reads its account alone:
- a job's end is what its wait read: each poll of a job is one Get of it, and a read after the job was read
  Completed decides nothing (a start that reboots with `--power-job` sends one power change whatever read after it
  fails; `power off` whose job was read Completed ends made);
- an undo needs no read: a read that fails inside the closing step of a start (the reads between its session or its
  failure and its disables) changes nothing about which disables go out, and says neither "not known" nor "left
  enabled";
- a change whose job has not ended when its wait ends is asked off (its disable sent, the access point's before the
  service's) and the ending says so, with how to see the state; so after a signal while such a job is read;
- JSON startusbr's answer carries its undo's failure with the reason, and every failure names the step that failed.
The starts run as vantrel-quick-waits on one simulator per class (its state put back through the hooks between rows),
as the table of test_start_account does. (unittest.TestCase among the bases names each class a test class to
ctest_entries, which reads this module alone.)"""
import json
import os
import re
import signal
import unittest

import test_start_account as account
import usbr_peers
from dashsim_run import login_json, login_options, simulator
from shares import share
from test_json import json_documents
from test_start_account import (DISABLES, JOB, READS, SUCCESS, TEXT_ACTIVATE, USB_ACTIVATE, AccountTable, Hooks,
                                WithViewer, Word, kvm, text)
from vantrel_run import run

POWER = "RequestPowerStateChange"
# Requests after a power change per share of work.
BLOCK = 4
ENABLE = "RequestStateChange"
# The ways a read fails that a closing step meets; "late" is held past -T 3 and let go once vantrel has ended.
READ_ENDINGS = ("lost", "truncated", "late", "refused")
# The words of the table, with room for the reads of the power change's job.
STARTTCR = text("starttcr", 60)
# The line of an undo whose disable did not go through, by the element it went to and what became of it (refused, or
# not known: its reply lost or its job not ended). The undo ends at it, so the access point's names the service the
# start enabled, left enabled; each names how to see what it names: an access point with its target's show, a
# service, which no target shows, with a listing of its class.
FAILED_UNDO = {
    ("CIM_TextRedirectionSAP", "refused"):
        "Error: Disabling Session - the Text Redirection access point and the Text Redirection service it enabled are "
        "left enabled; see them with '-t textredirection[0] show' and 'raw ei CIM_TextRedirectionService'",
    ("CIM_TextRedirectionSAP", "not known"):
        "Error: Disabling Session - the state of the Text Redirection access point is not known, and the Text "
        "Redirection service it enabled is left enabled; see them with '-t textredirection[0] show' and 'raw ei "
        "CIM_TextRedirectionService'",
    ("CIM_TextRedirectionService", "refused"):
        "Error: Disabling Session - the Text Redirection service is left enabled; see it with 'raw ei "
        "CIM_TextRedirectionService'",
    ("CIM_TextRedirectionService", "not known"):
        "Error: Disabling Session - the state of the Text Redirection service is not known; see it with 'raw ei "
        "CIM_TextRedirectionService'",
    ("CIM_USBRedirectionSAP", "refused"):
        "Error: Failed to disable USBR SAP - the USB Redirection access point and the USB Redirection service it "
        "enabled are left enabled; see them with '-t usbredirection[0] show' and 'raw ei CIM_USBRedirectionService'",
    ("CIM_USBRedirectionSAP", "not known"):
        "Error: Disabling USBR SAP - the state of the USB Redirection access point is not known, and the USB "
        "Redirection service it enabled is left enabled; see them with '-t usbredirection[0] show' and 'raw ei "
        "CIM_USBRedirectionService'",
    ("CIM_USBRedirectionService", "refused"):
        "Error: Failed to disable USB Redirection service - it is left enabled; see it with 'raw ei "
        "CIM_USBRedirectionService'",
    ("CIM_USBRedirectionService", "not known"):
        "Error: Disabling USB Redirection service - its state is not known; see it with 'raw ei "
        "CIM_USBRedirectionService'",
}
# What a line said of the access point alone, whatever element failed: never said of a service's failure.
ACCESS_POINT_ALONE = ("Failed to disable USBR SAP", "Disabling USBR SAP", "Text Redirection is left enabled",
                      "state of Text Redirection is not known")
# A lost disable of the access point: the service the start enabled gets no disable after it, and is said to be on.
TCR_SERVICE_LEFT = FAILED_UNDO[("CIM_TextRedirectionSAP", "not known")]
USBR_SERVICE_LEFT = FAILED_UNDO[("CIM_USBRedirectionSAP", "not known")]
TCR_SAP_REFUSED = FAILED_UNDO[("CIM_TextRedirectionSAP", "refused")]
SEE_TEXT_BOTH = "see them with '-t textredirection[0] show' and 'raw ei CIM_TextRedirectionService'"
TEXT_START = text("start", 60, arrange=["-t", "textredirection[0]", "activate"])
TEXT_CONNECT = Word("text", ["textredirection", "connect"], 60, json_words=["textredirection", "connect", "0"],
                    stdin="0\n")
POWER_OFF = Word("power", ["power", "off"], 40, target="computersystem[0]")
# A power word's element: the system, put back on after each row.
account.ELEMENTS.setdefault("power", (("CIM_ComputerSystem", None),))
account.PUT_BACK.setdefault("power", ["-t", "computersystem[0]", "power", "on"])


def switches_for(ending, i):
    """The simulator's switch that makes request i (from 0) end so ("endless": its job runs past every wait)."""
    return {"lost": {"lose-at": i + 1}, "truncated": {"drop-after": i}, "refused": {"refuse-at": i + 1},
            "late": {"hold-at": i + 1}, "endless": {"endless-at": i + 1}}[ending]


def power_changes(records):
    return [r for r in records if r[1] == POWER]


def disables(records):
    return [(cls, state) for cls, method, state in records if method == ENABLE and state in DISABLES]


def enables(records):
    return [cls for cls, method, state in records if method == ENABLE and state not in DISABLES]


def job_reads(records):
    """The number of Gets of each job: a run of job reads after each change."""
    runs, count = [], 0
    for cls, method, _ in records + [(None, None, None)]:
        if cls == JOB and method == "Get":
            count += 1
        elif count:
            runs.append(count)
            count = 0
    return runs


def alternate(endings, position, as_json):
    """The endings that a request at `position` meets in the mode: every other one, so that the two modes together
    run each ending at each position once."""
    return [ending for k, ending in enumerate(endings) if (position + k) % 2 == int(as_json)]


def closing_reads(records):
    """The reads of the closing step: from the service listing before the first disable up to it, when that listing
    follows the start's last enable (one before it is the enable's own listing, and a start that enables nothing
    finds its service before its session). An undo that reads nothing has none."""
    changes = [i for i, (_, method, state) in enumerate(records)
               if (method == ENABLE and state not in DISABLES) or method == POWER]
    reads = account.undo_reads(records)
    if not changes or not reads or min(reads) < max(changes):
        return set()
    return {i for i in reads if records[i][1] in READS}


def answer_texts(stdout):
    """The JSON answer's documents, lists opened."""
    found = []
    for document in json_documents(stdout):
        found += document if isinstance(document, list) else [document]
    return [d for d in found if isinstance(d, dict)]


class Rows:
    """Runs a row's start and reads the state back; the state put back after it."""

    def row(self, word, as_json, switches, act=None, options=None, check=None):
        self.prepare(word)
        ran = self.start(word, as_json, switches, act=act, options=options)
        states = self.states(word.family)
        try:
            check(ran, states)
        finally:
            self.put_back(word.family, states)

    def ending_row(self, word, as_json, ending, i, base=None, act=None, check=None):
        """Request i of the word's run (with the `base` switches) ended so."""
        switches = {**(base or {}), **switches_for(ending, i)}
        options = None
        if ending == "late":
            act, options = self.let_go_after_end, {"T": 3}
        self.row(word, as_json, switches, act=act, options=options, check=check)

    def signal_at(self, sig):
        return lambda process: self.interrupt(process, sig)

    # -- what the rows assert --------------------------------------------------------------------------------

    def check_agrees(self, ran, word=None):
        """Exit 0 or 255 (or the SIGTERM that ends a session that serves, as in the clean run), and the words say an
        error exactly when it is 255."""
        ended = (-signal.SIGTERM,) if word is not None and word.session == "stop" else ()
        self.assertIn(ran.code, (0, 255) + ended, ran.shown)
        self.check_words(ran)

    def check_one_power_change(self, ran):
        self.assertEqual(len(power_changes(ran.records)), 1, "power changes sent: " + ran.shown)

    def check_undo_without_reads(self, ran, i, expected, states, sig=None):
        """The disables after request i are those of the run without the fault; nothing says a state is not known or
        an element left enabled; what the start enabled is Disabled."""
        self.assertEqual(disables(ran.records[i + 1:]), expected, "the disables that went out: " + ran.shown)
        self.assertNotIn("not known", ran.shown)
        self.assertNotIn("left enabled", ran.shown)
        self.check_disabled(ran.records, states)
        if sig is None:
            self.check_agrees(ran)
        else:
            self.assertEqual(ran.code, -sig, ran.shown)


class PowerJobTable(Rows):
    """The rows of a simulator whose power changes are jobs, as the enables' are."""

    # A job ends at its first read: a poll that reads the job twice shows as two reads of a job.
    JOB_POLLS = "1"
    # The most blocks of requests after the power change that a word of the class has.
    POWER_BLOCKS = 2
    SIMULATOR = ("--power-job",)

    @classmethod
    def start_simulators(cls):
        cls.context = simulator("--auth", "none", "--log", cls.log, "--job-polls", cls.JOB_POLLS, *cls.SIMULATOR)
        cls.port = cls.context.__enter__()
        cls.hooks = Hooks("http://127.0.0.1:%d" % cls.port)
        cls.login, cls.login_json = login_options(cls.port), login_json(cls.port)

    def run_table(self):
        for unit in share(self.units()):
            unit()

    def after_power(self, word, as_json):
        """The requests after the power change of the word's clean run."""
        records = self.clean_run(word, as_json)[0]
        power = next(i for i, r in enumerate(records) if r[1] == POWER)
        return range(power + 1, len(records))

    def power_units(self, words):
        """The shares of work of the power rows: a block of requests after the power change of a word."""
        return [lambda word=word, block=block: self.power_rows(word, block)
                for word in words for block in range(self.POWER_BLOCKS)]

    def power_rows(self, word, block):
        """Each request of the block after the power change lost and refused (a job's read cut too), the ending
        and the request choosing the mode: one power change, and the ending's exit and words agree."""
        def check(ran, states):
            self.check_one_power_change(ran)
            self.check_agrees(ran, word)
        for as_json in (False, True):
            records = self.clean_run(word, as_json)[0]
            after = self.after_power(word, as_json)
            self.assertLessEqual(len(after), self.POWER_BLOCKS * BLOCK,
                                 "more requests after the power change than the blocks lay out")
            for i in after[block * BLOCK:(block + 1) * BLOCK]:
                # A job's read cut too, as the reads after a job was read Completed are.
                endings = ("lost", "refused") + (("truncated",) if records[i][0] == JOB else ())
                for ending in alternate(endings, i, as_json):
                    with self.subTest(word=word.name, json=as_json, request="%d %s %s" % ((i + 1,) + records[i][:2]),
                                      ending=ending):
                        self.ending_row(word, as_json, ending, i, check=check)

    def closing_rows(self, word):
        """Each read of the closing step lost, cut, late and refused, the ending and the read choosing the mode: the
        disables go out as in the clean run."""
        # JSON starttcr hands its session over with the access point enabled: it has no closing step, and its text
        # mode runs every ending.
        reads = {as_json: sorted(closing_reads(self.clean_run(word, as_json)[0])) for as_json in (False, True)}
        for as_json in (False, True):
            records = self.clean_run(word, as_json)[0]
            for j, i in enumerate(reads[as_json]):
                expected = disables(records[i + 1:])
                endings = alternate(READ_ENDINGS, j, as_json) if reads[not as_json] else READ_ENDINGS
                for ending in endings:
                    with self.subTest(word=word.name, json=as_json, request="%d %s %s" % ((i + 1,) + records[i][:2]),
                                      ending=ending):
                        self.ending_row(word, as_json, ending, i,
                                        check=lambda ran, states, i=i, expected=expected:
                                        self.check_undo_without_reads(ran, i, expected, states))

    def signal_undo_rows(self, word, as_json, sig=signal.SIGINT):
        """A signal while the read before the power change is held; then each read of the undo before its first
        disable fails: the disables still go out."""
        records = self.clean_run(word, as_json)[0]
        held = next(i for i, r in enumerate(records) if r[1] == POWER) - 1
        self.prepare(word)
        probe = self.start(word, as_json, {"hold-at": held + 1}, act=self.signal_at(sig))
        self.put_back(word.family, self.states(word.family))
        expected = disables(probe.records[held + 1:])
        self.assertTrue(expected, "no disable after the signal: " + probe.shown)
        first = next(i for i in range(held + 1, len(probe.records)) if probe.records[i][1] == ENABLE)
        for i in range(held + 1, first):
            for ending in ("lost", "truncated", "refused"):
                with self.subTest(word=word.name, json=as_json, signal=sig.name, request=i + 1, ending=ending):
                    self.ending_row(word, as_json, ending, i, base={"hold-at": held + 1}, act=self.signal_at(sig),
                                    check=lambda ran, states, i=i: self.check_undo_without_reads(ran, i, expected,
                                                                                                 states, sig))


class UndoWordRows:
    """A table of the undo that does not go through: start word x the element whose disable fails (the access
    point, the service) x refused, lost, its job not ended x text, JSON; the start brought to its undo by a signal
    while its access point's enable is held, by a refused reboot, or by the end of its session. Against the requests
    the simulator got: the disable that failed is the one the row picked, nothing is sent after it (the undo ends at
    it, the service's disable with it), the line names that element and what the start leaves enabled besides, with
    how to see each (FAILED_UNDO; in JSON in an answer with its reason), and a service the line says is left enabled
    reads Enabled."""

    def undo_setting(self, word, situation, as_json):
        """The switches, the act and the exit of the word brought to its undo."""
        if situation == "signal":
            records = self.clean_run(word, as_json)[0]
            enable = next(i for i, (cls, method, state) in enumerate(records)
                          if cls and cls.endswith("RedirectionSAP") and method == ENABLE and state not in DISABLES)
            return {"hold-at": enable + 1}, self.signal_at(signal.SIGINT), -signal.SIGINT
        if situation == "reboot":
            return {"fault-on": ["CIM_PowerManagementService/" + POWER]}, None, 255
        if situation == "enable":
            # The access point's enable answered 4096 naming no job: in the making, asked off.
            records = self.clean_run(word, as_json)[0]
            enable = next(i for i, (cls, method, state) in enumerate(records)
                          if cls and cls.endswith("RedirectionSAP") and method == ENABLE and state not in DISABLES)
            return {"unnamed-at": enable + 1}, None, 255
        return {}, None, 255

    def undo_disables(self, word, situation, as_json):
        """The undo's disables in a run without a fault in them: {class: request}."""
        key = (word.name, situation, as_json)
        probes = self.__dict__.setdefault("undo_probes", {})
        if key not in probes:
            base, act, _ = self.undo_setting(word, situation, as_json)
            self.prepare(word)
            records = self.start(word, as_json, base, act=act).records
            self.put_back(word.family, self.states(word.family))
            last_enable = max(i for i, (_, method, state) in enumerate(records)
                              if method == ENABLE and state not in DISABLES)
            found = {}
            for i in range(last_enable + 1, len(records)):
                if records[i][1] == ENABLE and records[i][2] in DISABLES:
                    found.setdefault(records[i][0], i)
            probes[key] = found
        return probes[key]

    def undo_word_rows(self, word, situation, turn=0):
        rows = [(element, ending) for element in ("RedirectionSAP", "RedirectionService")
                for ending in ("refused", "lost", "endless")]
        for k, (element, ending) in enumerate(rows):
            # Each element and ending in one mode a word; `turn` gives the next word the other.
            as_json = (k + turn) % 2 == 1
            disables = self.undo_disables(word, situation, as_json)
            cls, i = next((c, i) for c, i in disables.items() if c.endswith(element))
            self.assertEqual(len(disables), 2, "the undo's disables: %s" % disables)
            base, act, code = self.undo_setting(word, situation, as_json)
            with self.subTest(word=word.name, situation=situation, element=cls, ending=ending, json=as_json):
                self.ending_row(word, as_json, ending, i, base=base, act=act,
                                check=lambda ran, states, cls=cls, i=i, ending=ending, code=code, as_json=as_json:
                                self.check_undo_words(ran, states, cls, i, ending, code, as_json, situation))

    def check_undo_words(self, ran, states, cls, i, ending, code, as_json, situation):
        self.assertEqual(ran.code, code, ran.shown)
        self.check_words(ran)
        self.assertEqual(ran.records[i][:2], (cls, ENABLE), "not the disable of the row: " + ran.shown)
        self.assertEqual([r for r in ran.records[i + 1:] if account.is_change(r)], [],
                         "sent after an undo that did not go through: " + ran.shown)
        said = FAILED_UNDO[(cls, "refused" if ending == "refused" else "not known")]
        if situation == "enable" and cls.endswith("SAP") and ending == "refused":
            # Its enable still in the making, a refused disable leaves its state not known, not enabled.
            said = FAILED_UNDO[(cls, "refused")].split(" - ")[0] + " - " + \
                FAILED_UNDO[(cls, "not known")].split(" - ", 1)[1]
        if as_json:
            answers = [d for d in answer_texts(ran.stdout) if said in json.dumps(d)]
            self.assertTrue(answers, "no answer says: %s\n%s" % (said, ran.shown))
            self.assertTrue(all(d.get("VerboseMessage") for d in answers), "no reason: " + ran.stdout)
        else:
            self.assertIn(said + "\nReason: ", ran.shown)
        if cls.endswith("Service"):
            for words in ACCESS_POINT_ALONE:
                self.assertNotIn(words, ran.shown)
        else:
            service = cls.replace("SAP", "Service")
            self.assertEqual(states[service], "2", "the service said left enabled")


class TextReads(UndoWordRows, PowerJobTable, AccountTable, unittest.TestCase):
    SHARES = 8
    POWER_BLOCKS = 5
    # The text starts whose session runs and ends with the closing step: the disables of the access point and its
    # service.
    CLOSING = (STARTTCR, TEXT_START, TEXT_CONNECT)

    def units(self):
        units = [self.run_job_polls, self.run_power_off]
        units += self.power_units((STARTTCR,))
        units += [lambda as_json=as_json: self.signal_undo_rows(STARTTCR, as_json) for as_json in (False, True)]
        units += [lambda word=word: self.closing_rows(word) for word in self.CLOSING]
        units += [self.run_failed_disable_words, self.run_lost_session_reads]
        units += [lambda word=word, situation=situation, turn=turn: self.undo_word_rows(word, situation, turn)
                  for turn, (word, situation) in enumerate(((TEXT_ACTIVATE, "signal"), (USB_ACTIVATE, "signal"),
                                                            (STARTTCR, "signal"), (STARTTCR, "reboot"),
                                                            (TEXT_ACTIVATE, "enable"), (USB_ACTIVATE, "enable")))]
        return units

    def test_reads_after_a_change_decide_nothing(self):
        self.run_table()

    def run_job_polls(self):
        # Each poll of a job reads it once: a job that ends at its first read is read once.
        for word in (TEXT_ACTIVATE, STARTTCR):
            for as_json in (False, True):
                with self.subTest(word=word.name, json=as_json):
                    records = self.clean_run(word, as_json)[0]
                    self.assertEqual(job_reads(records), [int(self.JOB_POLLS)] * len(job_reads(records)),
                                     "Gets of each job: %s" % records)

    def vantrel(self, *args):
        # The put-back and the arranging activate wait for their jobs as the starts do.
        return run(*self.login, *args, binary=account.QUICK, env={"VANTREL_TERMINAL_PROGRAM": self.terminal})

    def run_power_off(self):
        """`power off` whose job was read Completed ends made, whatever read follows; the power state reads Off."""
        if "power" not in self.initial:
            self.initial["power"] = self.states("power")

        def check(ran, states):
            self.assertEqual(ran.code, 0, ran.shown)
            self.check_words(ran)
            self.check_one_power_change(ran)
            status = self.vantrel("-t", "computersystem[0]", "power", "status")
            self.assertIn("Off", status.stdout, status.stdout + status.stderr)
        for as_json in (False, True):
            for i in self.after_power(POWER_OFF, as_json):
                for ending in alternate(("lost", "truncated", "refused"), i, as_json):
                    with self.subTest(word=POWER_OFF.name, json=as_json, request=i + 1, ending=ending):
                        self.ending_row(POWER_OFF, as_json, ending, i, check=check)

    def run_failed_disable_words(self):
        """`textredirection start` and the interactive connect whose session ran and whose disable of the access point
        failed say that the disable failed, not that the session did not start, and name what is left: the service
        too, which the session's end would have disabled next (start found it enabled by the activate before it; the
        connect enabled it), and which reads Enabled, sent nothing."""
        found = {"refused": "Error: Disabling Session - the Text Redirection access point and the Text Redirection "
                            "service are left enabled; " + SEE_TEXT_BOTH,
                 "lost": "Error: Disabling Session - the state of the Text Redirection access point is not known, "
                         "and the Text Redirection service is left enabled; " + SEE_TEXT_BOTH}
        enabled = {"refused": TCR_SAP_REFUSED, "lost": TCR_SERVICE_LEFT}
        for word, said in ((TEXT_START, found), (TEXT_CONNECT, enabled)):
            records = self.clean_run(word, False)[0]
            first = next(i for i, r in enumerate(records) if r[1] == ENABLE and r[2] in DISABLES)
            for ending in ("refused", "lost"):
                def check(ran, states, said=said[ending]):
                    self.assertEqual(ran.code, 255, ran.shown)
                    self.assertNotIn("Starting redirection session", ran.shown)
                    self.assertIn(said + "\nReason: ", ran.shown)
                    self.assertEqual(disables(ran.records), [("CIM_TextRedirectionSAP", "3")], ran.shown)
                    self.assertEqual(states["CIM_TextRedirectionService"], "2", "the service said left enabled")
                with self.subTest(word=word.name, ending=ending):
                    self.ending_row(word, False, ending, first, check=check)

    def run_lost_session_reads(self):
        """starttcr whose reads after the reboot are lost fails with the read's reason, after one power change."""
        def check(ran, states):
            # A read its wait reads again goes on as the clean run; any other fails with its reason.
            self.check_agrees(ran)
            if ran.code == 255:
                self.assertIn("Read failed", ran.shown)
            self.check_one_power_change(ran)
        for as_json in (False, True):
            records = self.clean_run(STARTTCR, as_json)[0]
            for i in self.after_power(STARTTCR, as_json):
                # Every other read in each mode.
                if records[i][1] in READS and records[i][0] != JOB and i % 2 == int(as_json):
                    with self.subTest(json=as_json, request="%d %s %s" % ((i + 1,) + records[i][:2])):
                        self.ending_row(STARTTCR, as_json, "lost", i, check=check)


class KVMReads(WithViewer, PowerJobTable, AccountTable, unittest.TestCase):
    SHARES = 8
    REBOOTS = (kvm("startkvm", 60), kvm("startwinrekvm", 60))
    # The starts that enable the access point (connect uses one that is enabled).
    STARTS = REBOOTS + (kvm("startoskvm", 60, waits=("enable",)),)

    def units(self):
        units = self.power_units(self.REBOOTS)
        units += [lambda word=word, as_json=as_json: self.signal_undo_rows(word, as_json)
                  for word in self.REBOOTS for as_json in (False, True)]
        units += [lambda word=word: self.run_signal_in_enable(word) for word in self.STARTS]
        return units

    def test_reads_after_a_change_decide_nothing(self):
        self.run_table()

    def run_signal_in_enable(self, word):
        """A signal while the enable or its job's read is held: nothing says the viewer is ready to launch."""
        records = self.clean_run(word, False)[0]
        enable = next(i for i, r in enumerate(records) if r[1] == ENABLE and r[2] not in DISABLES)
        held = [enable] + [i for i in range(enable + 1, len(records)) if records[i][0] == JOB]

        def check(ran, states):
            self.assertEqual(ran.code, -signal.SIGINT, ran.shown)
            self.assertNotIn("Ready to launch KVM Viewer", ran.after)
            for words in SUCCESS:
                self.assertNotIn(words, ran.after)
            self.check_disabled(ran.records, states)
        for i in held:
            with self.subTest(word=word.name, request="%d %s %s" % ((i + 1,) + records[i][:2])):
                self.row(word, False, {"hold-at": i + 1}, act=self.signal_at(signal.SIGINT), check=check)


class JobsThatNeverEnd(AccountTable, unittest.TestCase):
    """A simulator whose jobs run past every wait: an enable whose job has not ended is asked off. Its disables'
    jobs do not end either, so no state changes: the rows assert from the log and the output."""

    SHARES = 2
    JOB_POLLS = "1000"
    # The service's enable is the one whose job has not ended, and its disable's neither: the undo's line names the
    # service, with how to see it.
    TEXT_SERVICE = FAILED_UNDO[("CIM_TextRedirectionService", "not known")]
    USB_SERVICE = FAILED_UNDO[("CIM_USBRedirectionService", "not known")]
    # (word, JSON, how its ending says the undo failed)
    WORDS = ((TEXT_ACTIVATE, False, TEXT_SERVICE), (TEXT_ACTIVATE, True, TEXT_SERVICE),
             (USB_ACTIVATE, False, USB_SERVICE), (STARTTCR, False, TEXT_SERVICE), (STARTTCR, True, TEXT_SERVICE),
             (TEXT_CONNECT, True, TEXT_SERVICE))

    def check_asked_off(self, ran):
        self.assertTrue(enables(ran.records), "no enable: " + ran.shown)
        self.assertEqual([cls for cls, _ in disables(ran.records)], list(reversed(enables(ran.records))),
                         "the enables asked off: " + ran.shown)
        for words in SUCCESS:
            self.assertNotIn(words, ran.after)

    def words(self):
        """WORDS, and startvmr (its image a file of the class's own), whose enable an undo asks off as every start's."""
        image = os.path.join(self.tmp.name, "disk.img")
        with open(image, "wb") as f:
            f.write(b"\0" * 4096)
        startvmr = Word("usb", ["startvmr", image, "false"], 16, target="usbredirection[0]")
        return self.WORDS + ((startvmr, False, self.USB_SERVICE), (startvmr, True, self.USB_SERVICE))

    def test_an_enable_whose_job_has_not_ended_is_asked_off(self):
        """And one whose 4096 answer names no job (the simulator's first enable so answered; the job runs all the
        same): asked off the same way, in the same words but for its reason."""
        for word, as_json, hint in share(self.words()):
            said = {}
            for how in ("not ended", "not named"):
                with self.subTest(word=word.name, json=as_json, job=how):
                    switches = {}
                    if how == "not named":
                        first = enables(said["not ended"].records)[0]
                        switches = {"unnamed-at": next(i for i, r in enumerate(said["not ended"].records)
                                                       if r[:2] == (first, ENABLE)) + 1}
                    ran = said[how] = self.start(word, as_json, switches)
                    self.check_asked_off(ran)
                    self.assertEqual(ran.code, 255, ran.shown)
                    self.assertIn("had not ended", ran.shown)
                    self.assertIn(hint, ran.shown if not as_json else "\n".join(answer_messages(ran)))
                    self.check_words(ran)
                    if how == "not named":
                        self.assertIn("a job started that the system did not name", ran.shown)
                        self.assertEqual(asked_off_lines(ran), asked_off_lines(said["not ended"]), ran.shown)

    def test_activate_says_it_as_the_other_endings_do(self):
        """An error heading that names what is asked off (the service, whose enable it was), and its undo's state not
        known in the words of every other ending; nothing said of the access point, which was never enabled."""
        for word, as_json, heading, undo in share((
                (TEXT_ACTIVATE, False, "Error: Activating Session - its job had not ended; the Text Redirection "
                 "service is asked off; see it with 'raw ei CIM_TextRedirectionService'", self.TEXT_SERVICE),
                (USB_ACTIVATE, True, "Activating Session - its job had not ended; the USB Redirection service is "
                 "asked off; see it with 'raw ei CIM_USBRedirectionService'", self.USB_SERVICE))):
            with self.subTest(word=word.name, json=as_json):
                ran = self.start(word, as_json, {})
                self.assertEqual(disables(ran.records), [(enables(ran.records)[0], "3")], ran.shown)
                if as_json:
                    self.assertEqual([m for m in answer_messages(ran) if m], [heading, undo], ran.stdout)
                else:
                    self.assertIn(heading + "\n", ran.shown)
                    self.assertIn(undo + "\nReason: ", ran.shown)
                for words in ACCESS_POINT_ALONE + ("Disabling CIM_", "show'"):
                    self.assertNotIn(words, ran.shown)

    def test_a_signal_while_such_a_job_is_read(self):
        for word, as_json, _ in share(self.WORDS[::2]):
            with self.subTest(word=word.name, json=as_json):
                probe = self.start(word, as_json, {})
                first_read = next(i for i, r in enumerate(probe.records) if r[0] == JOB) + 1
                ran = self.start(word, as_json, {"hold-at": first_read}, act=self.signal_at(signal.SIGINT))
                self.assertEqual(ran.code, -signal.SIGINT, ran.shown)
                self.check_asked_off(ran)

    def signal_at(self, sig):
        return lambda process: self.interrupt(process, sig)


@unittest.skipUnless(usbr_peers.available(), "needs root, OpenSSH, unshare and nsenter")
class USBReads(UndoWordRows, PowerJobTable, account.USBStarts, unittest.TestCase):
    SHARES = 4
    # The USB table's own test: this class runs the rows below instead.
    test_every_ending_of_every_exchange = None

    @classmethod
    def start_simulators(cls):
        # The USB table's peers, with a simulator of this class's own beside theirs.
        super(PowerJobTable, cls).start_simulators()
        cls.log = os.path.join(cls.tmp.name, "power-job.log")
        cls.port = cls.peers.start_simulator(extra=("--auth", "none", "--log", cls.log, "--job-polls", cls.JOB_POLLS,
                                                    *cls.SIMULATOR))
        cls.hooks = Hooks("http://%s:%d" % (usbr_peers.HOST, cls.port), cls.hooks.call)
        cls.login, cls.login_json = usbr_peers.login_options(cls.port), usbr_peers.login_json(cls.port)

    def units(self):
        startusbr, startbiosusbr = self.WORDS
        return self.power_units((startbiosusbr,)) + [
                lambda: self.closing_rows(startusbr),
                self.run_json_undo_failures] + [
                lambda word=word, situation=situation, turn=turn: self.undo_word_rows(word, situation, turn)
                for turn, (word, situation) in enumerate(((startusbr, "signal"), (startusbr, "session"),
                                                          (startbiosusbr, "signal"), (startbiosusbr, "reboot")))]

    def test_reads_after_a_change_decide_nothing(self):
        self.run_table()

    def run_json_undo_failures(self):
        """JSON startusbr whose undo disable is refused or lost, after a session that served and after a read of the
        start that failed (the access point's Get lost or refused): its answer says so, with the reason."""
        word = self.WORDS[0]
        records = self.clean_run(word, True)[0]
        enabled = next(i for i, r in enumerate(records) if r[1] == ENABLE and r[0] == "CIM_USBRedirectionSAP")
        read = next(i for i in range(enabled, len(records)) if records[i] == ("CIM_USBRedirectionSAP", "Get", None))
        words = {"refused": "Error: Failed to disable USBR SAP", "lost": "not known"}

        def check(ran, states, ending):
            self.check_words(ran)
            self.assertEqual(ran.code, 255, ran.shown)
            answers = [d for d in answer_texts(ran.stdout) if words[ending] in json.dumps(d)]
            self.assertTrue(answers, "the answer does not say the undo failed: " + ran.stdout)
            self.assertTrue(all(d.get("VerboseMessage") for d in answers), "no reason: " + ran.stdout)
        for before in ({}, {"lose-at": read + 1}, {"refuse-at": read + 1}):
            self.prepare(word)
            probe = self.start(word, True, before)
            self.put_back(word.family, self.states(word.family))
            first = next(i for i, r in enumerate(probe.records) if r[1] == ENABLE and r[2] in DISABLES)
            for ending in ("refused", "lost"):
                if switches_for(ending, first).keys() & before.keys():
                    continue
                with self.subTest(before=before, undo=ending):
                    self.ending_row(word, True, ending, first, base=before,
                                    check=lambda ran, states, ending=ending: check(ran, states, ending))


# The endings of an undo's first disable after a reboot whose job never ends.
UNDO_ENDINGS = ("refused", "lost", "endless")
# How the endings name each element beside "asked off", with its class.
ASKED_OFF_NAMES = (("Text Redirection access point", "CIM_TextRedirectionSAP"),
                   ("Text Redirection is", "CIM_TextRedirectionSAP"),
                   ("Text Redirection service", "CIM_TextRedirectionService"),
                   ("USB Redirection access point", "CIM_USBRedirectionSAP"), ("USBR SAP", "CIM_USBRedirectionSAP"),
                   ("USB Redirection service", "CIM_USBRedirectionService"),
                   ("KVM Redirection", "CIM_KVMRedirectionSAP"))


def asked_off_lines(ran):
    """The lines (text) or answers' messages (JSON) that say what is asked off or not known, their reasons aside."""
    lines = answer_messages(ran) if ran.as_json else ran.shown.splitlines()
    return [line for line in lines if ("asked off" in line or "not known" in line) and not line.startswith("Reason:")]


def answer_messages(ran):
    """The ErrorMessage of each JSON answer of the run."""
    return [str(d.get("ErrorMessage", "")) for d in answer_texts(ran.stdout)]


class RebootJobNeverEnds(Rows):
    """A simulator whose power changes are jobs that run past every wait, the enables' jobs ending at their first
    read: whether the system restarts is not known, the system answers, and the start asks its enables off and says
    so; what it says of the access point is what it did. An undo disable refused or lost after it is said (in JSON, in
    the answer), and nothing follows a lost one."""

    SIMULATOR = ("--power-job", "--job-seconds", "RequestPowerStateChange=3600")
    # The words whose reboot the class runs, with the words their undo's failure is said in: (refused, lost).
    REBOOTS = ()

    def reboots(self):
        return self.REBOOTS

    def probe(self, word, as_json):
        """The run without a fault, checked: exit 255, one power change, every enable asked off after it."""
        self.prepare(word)
        ran = self.start(word, as_json, {})
        states = self.states(word.family)
        try:
            self.check_asked_off_after_reboot(ran, states)
            self.assertIn("asked off", ran.shown)
            self.assertNotIn("left enabled", ran.shown)
            if as_json:
                self.assertTrue(any("restarts is not known" in m and "asked off" in m for m in answer_messages(ran)),
                                "the answer does not say the restart is not known: " + ran.stdout)
        finally:
            self.put_back(word.family, states)
        return ran

    def check_asked_off_after_reboot(self, ran, states):
        self.assertEqual(ran.code, 255, ran.shown)
        self.check_words(ran)
        self.check_one_power_change(ran)
        power = next(i for i, r in enumerate(ran.records) if r[1] == POWER)
        self.assertEqual([cls for cls, _ in disables(ran.records[power + 1:])], list(reversed(enables(ran.records))),
                         "the enables asked off: " + ran.shown)
        self.check_disabled(ran.records, states)

    def check_failed_undo(self, ran, i, ending, said, as_json, power_changes=1):
        self.assertEqual(ran.code, 255, ran.shown)
        self.check_words(ran)
        if power_changes:
            self.check_one_power_change(ran)
        self.assertIn(said, ran.shown)
        if as_json:
            answers = [d for d in answer_texts(ran.stdout) if said in json.dumps(d)]
            self.assertTrue(answers, "the answer does not say the undo failed: " + ran.stdout)
            self.assertTrue(all(d.get("VerboseMessage") for d in answers), "no reason: " + ran.stdout)
        # The undo ends at a disable that did not go through, whatever became of it.
        self.assertEqual([r for r in ran.records[i + 1:] if account.is_change(r)], [],
                         "sent after an undo that did not go through: " + ran.shown)
        self.check_asked_off_sent(ran)

    def check_asked_off_sent(self, ran):
        """No element is said asked off that no disable went to."""
        sent = {cls for cls, _ in disables(ran.records)}
        for clause in re.findall(r"([^;:]*) (?:is|are) asked off", ran.shown):
            for phrase, cls in ASKED_OFF_NAMES:
                if phrase in clause:
                    self.assertIn(cls, sent, "said asked off, never sent a disable: %s\n%s" % (clause, ran.shown))

    def run_reboots(self):
        for w, (word, said) in enumerate(self.reboots()):
            for as_json in (False, True):
                with self.subTest(word=word.name, json=as_json):
                    probe = self.probe(word, as_json)
                power = next(i for i, r in enumerate(probe.records) if r[1] == POWER)
                first = next(i for i in range(power + 1, len(probe.records))
                             if probe.records[i][1] == ENABLE and probe.records[i][2] in DISABLES)
                # Several words share the undo's endings out between the modes; one word runs each in each.
                endings = UNDO_ENDINGS if len(self.reboots()) == 1 else alternate(UNDO_ENDINGS, w, as_json)
                for ending in endings:
                    # A disable whose job never ends leaves its state not known, as a lost one does.
                    words = said[0 if ending == "refused" else 1]
                    with self.subTest(word=word.name, json=as_json, undo=ending):
                        self.ending_row(word, as_json, ending, first,
                                        check=lambda ran, states, ending=ending, as_json=as_json, words=words:
                                        self.check_failed_undo(ran, first, ending, words, as_json))

    def test_a_reboot_whose_job_never_ends(self):
        self.run_reboots()


class TextRebootJobNeverEnds(RebootJobNeverEnds, PowerJobTable, AccountTable, unittest.TestCase):
    REBOOTS = ((STARTTCR, (TCR_SAP_REFUSED, TCR_SERVICE_LEFT)),)
    # (word, JSON, ending of the access point's disable, the words that say it): a signal while the access point's
    # enable is held; its undo disable refused or lost.
    SIGNALLED = ((STARTTCR, True, "refused", TCR_SAP_REFUSED),
                 (STARTTCR, True, "lost", TCR_SERVICE_LEFT),
                 (STARTTCR, False, "lost", TCR_SERVICE_LEFT),
                 (TEXT_ACTIVATE, False, "refused", TCR_SAP_REFUSED))

    def test_a_failed_undo_after_a_signal_in_the_enable(self):
        """Said in text and JSON alike; after a lost or refused disable of the access point, the service's is not
        sent."""
        for word, as_json, ending, said in self.SIGNALLED:
            with self.subTest(word=word.name, json=as_json, undo=ending):
                self.prepare(word)
                records = self.start(word, as_json, {}).records
                self.put_back(word.family, self.states(word.family))
                enable = next(i for i, r in enumerate(records)
                              if r[:2] == ("CIM_TextRedirectionSAP", ENABLE) and r[2] not in DISABLES)
                held = {"hold-at": enable + 1}
                self.prepare(word)
                probe = self.start(word, as_json, held, act=self.signal_at(signal.SIGINT))
                self.put_back(word.family, self.states(word.family))
                self.assertEqual(disables(probe.records)[:1], [("CIM_TextRedirectionSAP", "3")], probe.shown)
                first = next(i for i, r in enumerate(probe.records) if r[1] == ENABLE and r[2] in DISABLES)

                def check(ran, states):
                    self.assertEqual(ran.code, -signal.SIGINT, ran.shown)
                    self.assertIn(said, ran.shown)
                    if as_json:
                        self.assertTrue(any(said in m for m in answer_messages(ran)), "no answer: " + ran.stdout)
                    self.assertEqual([r for r in ran.records[first + 1:] if account.is_change(r)], [],
                                     "sent after an undo that did not go through: " + ran.shown)
                self.ending_row(word, as_json, ending, first, base=held, act=self.signal_at(signal.SIGINT),
                                check=check)


class KVMRebootJobNeverEnds(WithViewer, RebootJobNeverEnds, PowerJobTable, AccountTable, unittest.TestCase):
    REBOOTS = ((kvm("startkvm", 60), ("Disabling KVM SAP - the access point is left enabled",
                                      "Disabling KVM SAP - its state is not known")),
               (kvm("startwinrekvm", 60), ("Disabling KVM SAP - the access point is left enabled",
                                           "Disabling KVM SAP - its state is not known")))

    def test_a_json_start_whose_enable_job_never_ends(self):
        """On a simulator whose jobs never end: the answer says that the enable was asked off, and that its disable's
        state is not known; no answer is a bare reason. So too when the enable's 4096 answer names no job."""
        with simulator("--auth", "none", "--log", self.log, "--job-polls", "1000") as port:
            self.port, self.hooks = port, Hooks("http://127.0.0.1:%d" % port)
            self.login, self.login_json = login_options(port), login_json(port)
            try:
                runs = [self.start(kvm("startoskvm", 60), True, {})]
                enable = next(i for i, r in enumerate(runs[0].records) if r[1] == ENABLE and r[2] not in DISABLES)
                runs.append(self.start(kvm("startoskvm", 60), True, {"unnamed-at": enable + 1}))
            finally:
                for name in ("port", "hooks", "login", "login_json"):
                    delattr(self, name)
        for ran, how in zip(runs, ("not ended", "not named")):
            with self.subTest(job=how):
                self.assertEqual(ran.code, 255, ran.shown)
                self.assertEqual(disables(ran.records), [("CIM_KVMRedirectionSAP", "3")], ran.shown)
                messages = answer_messages(ran)
                self.assertTrue(any("Enabling KVM SAP - its job had not ended; it is asked off" in m
                                    for m in messages), ran.stdout)
                self.assertTrue(any("Disabling KVM SAP - its state is not known" in m for m in messages), ran.stdout)
                self.assertFalse([m for m in messages if m.startswith("Reason:")], ran.stdout)
        self.assertIn("a job started that the system did not name", runs[1].stdout)



@unittest.skipUnless(usbr_peers.available(), "needs root, OpenSSH, unshare and nsenter")
class USBRebootJobNeverEnds(RebootJobNeverEnds, PowerJobTable, account.USBStarts, unittest.TestCase):
    # The USB table's own test: this class runs the rows above instead.
    test_every_ending_of_every_exchange = None

    @classmethod
    def start_simulators(cls):
        USBReads.start_simulators.__func__(cls)

    def reboots(self):
        return ((self.WORDS[1], ("Failed to disable USBR SAP", USBR_SERVICE_LEFT)),)

    def test_a_service_enable_whose_job_is_not_seen_to_end(self):
        """startusbr and startbiosusbr whose service enable answers 4096 naming no job (the job runs all the same) or
        whose job never ends: the service is asked off and said so, in the words of every start; startbiosusbr's
        heading names the service, whose request failed, not the access point, which was sent no enable."""
        for w, as_json, how in ((0, False, "unnamed"), (0, True, "endless"), (1, True, "unnamed"),
                                (1, False, "endless")):
            word = self.WORDS[w]
            with self.subTest(word=word.name, json=as_json, job=how):
                self.prepare(word)
                probe = self.start(word, as_json, {})
                self.put_back(word.family, self.states(word.family))
                first = next(i for i, r in enumerate(probe.records) if r[1] == ENABLE and r[2] not in DISABLES)
                self.assertEqual(probe.records[first][0], "CIM_USBRedirectionService", probe.shown)

                def check(ran, states, how=how, bios=w == 1):
                    self.assertEqual(ran.code, 255, ran.shown)
                    self.check_words(ran)
                    self.assertEqual(enables(ran.records), ["CIM_USBRedirectionService"], ran.shown)
                    self.assertEqual(disables(ran.records), [("CIM_USBRedirectionService", "3")], ran.shown)
                    self.assertIn("its job had not ended; the USB Redirection service is asked off; see it with "
                                  "'raw ei CIM_USBRedirectionService'", ran.shown)
                    self.check_asked_off_sent(ran)
                    if how == "unnamed":
                        self.assertIn("a job started that the system did not name", ran.shown)
                    if bios:
                        self.assertIn("Failed to enable USB Redirection service", ran.shown)
                        self.assertNotIn("Failed to enable USBR SAP", ran.shown)
                self.row(word, as_json, {how + "-at": first + 1}, check=check)

    def test_a_refused_reboot_whose_undo_fails(self):
        """JSON startbiosusbr whose reboot is refused and whose disable then fails: the answer carries it."""
        word, refused = self.WORDS[1], {"fault-on": ["CIM_PowerManagementService/" + POWER]}
        self.prepare(word)
        probe = self.start(word, True, refused)
        self.put_back(word.family, self.states(word.family))
        first = next(i for i, r in enumerate(probe.records) if r[1] == ENABLE and r[2] in DISABLES)
        for ending, said in (("refused", "Failed to disable USBR SAP"),
                             ("lost", USBR_SERVICE_LEFT)):
            with self.subTest(undo=ending):
                self.ending_row(word, True, ending, first, base=refused,
                                check=lambda ran, states, ending=ending, said=said:
                                self.check_failed_undo(ran, first, ending, said, True, power_changes=None))


if __name__ == "__main__":
    unittest.main()
