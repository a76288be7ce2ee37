"""Starts that meet two things at once, which the one-fault table of test_start_account does not run: a second
signal of another kind, a fault on the undo's own exchanges after a signal, a boot wait that runs out, and two starts
one after the other in the shell. Each row
asserts from the simulator's log and the state read back, as the table does. (unittest.TestCase among the bases
names each class a test class to ctest_entries, which reads this module alone.)"""
import json
import os
import signal
import unittest

from dashsim_run import DESKTOP, login_json, login_options, simulator
from test_json import json_documents
from test_start_account import (DISABLES, JOB, READS, STARTTCR, TEXT_CONNECT, AccountTable, Hooks, WithViewer, Word,
                                delivered, gives_reason, kvm, wait_for)
from test_start_undo import changes


def first_at(records, method, state=None, after=0, cls=None):
    """The number (from 1) of the first `method` request (on `cls`, asking `state`) after request `after`."""
    return next(i + 1 for i, (c, m, s) in enumerate(records)
                if i >= after and m == method and (state is None or s == state) and (cls is None or c == cls))


class SignalBeforeTheReboot:
    """A signal while the reboot step lists the system, and the read after it refused: the start ends by the signal,
    its enables undone, and says nothing of a reboot it never sent (text and JSON)."""

    def run_signal_then_refused_read(self, word):
        for as_json in (False, True):
            with self.subTest(json=as_json):
                clean = self.clean_run(word, as_json)[0]
                held = first_at(clean, "Enumerate", cls="CIM_ComputerSystem")
                self.assertIn(clean[held][1], READS, "no read after the listing: %s" % clean)
                ran = self.start(word, as_json, {"hold-at": held, "refuse-at": held + 1},
                                 act=lambda p: self.interrupt(p, signal.SIGINT))
                states = self.states(word.family)
                try:
                    self.check_signal(ran, held - 1, signal.SIGINT, states)
                finally:
                    self.put_back(word.family, states)


class TextStartsBeyondOneFault(SignalBeforeTheReboot, AccountTable, unittest.TestCase):
    def signal_at(self, word, as_json, switches, signals, check_held=None):
        """Runs the word with the switches (one of them hold-at), sends `signals` in turn once the reply is held,
        `check_held(process)` while it still is, then lets it go."""
        def act(process):
            self.assertTrue(wait_for(lambda: process.poll() is not None or self.hooks.held(), 120), "no held reply")
            self.mark = [os.path.getsize(path) for path in self.outputs]
            for sig in signals:
                os.killpg(process.pid, sig)
                wait_for(lambda: process.poll() is not None or delivered(process.pid, sig), 10)
            if check_held:
                check_held(process)
            self.hooks.release()
        return self.start(word, as_json, switches, act=act)

    def test_a_second_signal_of_another_kind_ends_at_once(self):
        # The service's enable job is read: a kill, then Ctrl+C (and the other way round), while its reply is held.
        job_read = first_at(self.clean_run(STARTTCR, False)[0], "Get", cls=JOB)
        for first, second in ((signal.SIGTERM, signal.SIGINT), (signal.SIGINT, signal.SIGTERM)):
            with self.subTest(first=first.name, second=second.name):
                ended = []
                ran = self.signal_at(STARTTCR, False, {"hold-at": job_read}, (first, second),
                                     lambda p: ended.append(wait_for(lambda: p.poll() is not None, 10)))
                states = self.states("text")
                try:
                    self.assertEqual(ended, [True], "still running after the second signal: " + ran.shown)
                finally:
                    self.put_back("text", states)

    def test_a_read_refused_after_a_signal_in_the_reboot_step(self):
        self.run_signal_then_refused_read(STARTTCR)

    def test_a_signal_at_the_reboot_begins_no_boot_wait(self):
        # The power change's reply held until a signal (text mode): the reboot is done, and no wait for the boot is
        # begun, nor said to be.
        held = first_at(self.clean_run(STARTTCR, False)[0], "RequestPowerStateChange")
        ran = self.start(STARTTCR, False, {"hold-at": held}, act=lambda p: self.interrupt(p, signal.SIGINT))
        states = self.states("text")
        try:
            self.check_signal(ran, held - 1, signal.SIGINT, states)
        finally:
            self.put_back("text", states)

    def test_a_refused_undo_after_a_signal_is_not_sent_again(self):
        # JSON `textredirection connect 0`: the signal in its start's reads, the undo's first disable refused.
        clean = self.clean_run(TEXT_CONNECT, True)[0]
        # A read of the start, once the activate has enabled both.
        enabled = first_at(clean, "RequestStateChange", "2", cls="CIM_TextRedirectionSAP")
        held = first_at(clean, "Get", cls="CIM_SSHProtocolEndpoint", after=enabled)
        probe = self.signal_at(TEXT_CONNECT, True, {"hold-at": held}, (signal.SIGINT,))
        self.put_back("text", self.states("text"))
        refused = first_at(probe.records, "RequestStateChange", "3", after=held)
        ran = self.signal_at(TEXT_CONNECT, True, {"hold-at": held, "refuse-at": refused}, (signal.SIGINT,))
        states = self.states("text")
        try:
            sap_disables = [r for r in ran.records if r[0] == "CIM_TextRedirectionSAP" and r[1] == "RequestStateChange"
                            and r[2] in DISABLES]
            self.assertEqual(len(sap_disables), 1, "the refused undo was sent again: %s" % ran.shown)
        finally:
            self.put_back("text", states)


class BootWaitRunsOut(AccountTable, unittest.TestCase):
    """A console that never reports READY after the reboot: the boot wait runs out."""

    @classmethod
    def start_simulators(cls):
        with open(DESKTOP) as f:
            fixture = json.load(f)

        def never_ready(node):
            if isinstance(node, dict):
                if node.get("CreationClassName") == "CIM_TextRedirectionSAP" and "TextFlowType" in node:
                    node["TextFlowType"] = 1
                for value in node.values():
                    never_ready(value)
            elif isinstance(node, list):
                for value in node:
                    never_ready(value)
        never_ready(fixture)
        path = os.path.join(cls.tmp.name, "never-ready.json")
        with open(path, "w") as f:
            json.dump(fixture, f)
        cls.context = simulator("--auth", "none", "--log", cls.log, fixture=path)
        cls.port = cls.context.__enter__()
        cls.hooks = Hooks("http://127.0.0.1:%d" % cls.port)
        cls.login, cls.login_json = login_options(cls.port), login_json(cls.port)

    def test_the_boot_wait_running_out_gives_its_reason(self):
        self.initial["text"] = self.states("text")
        for as_json in (False, True):
            with self.subTest(json=as_json):
                ran = self.start(STARTTCR, as_json, {})
                states = self.states("text")
                try:
                    self.assertEqual(ran.code, 255, ran.shown)
                    self.assertTrue(gives_reason(ran.stdout, ran.stderr, as_json), "no reason: " + ran.shown)
                    self.check_disabled(ran.records, states)
                finally:
                    self.put_back("text", states)


class KVMUndoes(SignalBeforeTheReboot, WithViewer, AccountTable, unittest.TestCase):
    """KVM starts' undos: after a signal, refused or lost, said in JSON with its reason; in the shell, each line's
    own; and the steps a signal stops before they are sent."""

    def test_a_read_refused_after_a_signal_in_the_reboot_step(self):
        self.run_signal_then_refused_read(kvm("startkvm", 28))

    def test_a_ctrl_c_after_the_enable_begins_no_reboot(self):
        # A real Ctrl+C (to the process group, at no held reply) once the enable has gone out, on a system that
        # answers every request half a second late: it reaches vantrel while the read after the enable is on its way.
        word = kvm("startkvm", 28)

        def ctrl_c_after_the_enable(process, begin):
            def enabled():
                return any(method == "RequestStateChange" and state not in DISABLES
                           for _, method, state in changes(self.log, begin))
            self.assertTrue(wait_for(lambda: process.poll() is not None or enabled(), 120), "no enable")
            self.mark = [os.path.getsize(path) for path in self.outputs]
            os.killpg(process.pid, signal.SIGINT)

        saved = self.port, self.hooks, self.login, self.login_json
        with simulator("--auth", "none", "--log", self.log, "--delay-ms", "500") as port:
            self.port, self.hooks = port, Hooks("http://127.0.0.1:%d" % port)
            self.login, self.login_json = login_options(port), login_json(port)
            try:
                begin = os.path.getsize(self.log)
                ran = self.start(word, False, {}, act=lambda p: ctrl_c_after_the_enable(p, begin))
                states = self.states("kvm")
                try:
                    self.assertEqual(ran.code, -signal.SIGINT, ran.shown)
                    self.assertNotIn("RequestPowerStateChange", [m for _, m, _ in ran.records])
                    self.check_no_step_after_signal(ran)
                    self.check_disabled(ran.records, states)
                finally:
                    self.put_back("kvm", states)
            finally:
                self.port, self.hooks, self.login, self.login_json = saved

    def test_a_failed_undo_after_a_signal_is_said(self):
        word = kvm("startkvm", 28)
        clean = self.clean_run(word, True)[0]
        # The read before the power cycle.
        held = first_at(clean, "RequestPowerStateChange") - 1
        probe = self.start(word, True, {"hold-at": held}, act=lambda p: self.interrupt(p, signal.SIGINT))
        self.put_back("kvm", self.states("kvm"))
        # The undo sends its disable where the enable went, right after the held request: no read first.
        disable = first_at(probe.records, "RequestStateChange", "3", after=held)
        self.assertEqual(disable, held + 1, "the undo read before its disable: " + probe.shown)
        for ending, left in (("refuse-at", "left enabled"), ("lose-at", "not known")):
            with self.subTest(undo=ending):
                ran = self.start(word, True, {"hold-at": held, ending: disable},
                                 act=lambda p: self.interrupt(p, signal.SIGINT))
                states = self.states("kvm")
                try:
                    self.assertEqual(ran.code, -signal.SIGINT, ran.shown)
                    self.assertTrue(any(d.get("VerboseMessage") for d in json_documents(ran.stdout)),
                                    "the failed undo is not said: " + ran.shown)
                    self.assertIn("show", ran.stdout)
                    self.assertIn(left, ran.stdout)
                finally:
                    self.put_back("kvm", states)

    def test_each_shell_line_undoes_its_own_changes(self):
        # A text start whose undo the system refuses, then a KVM start whose read before the reboot is lost: the
        # second line disables its access point, whatever the first left.
        word = Word("kvm", ["shell"], 90, stdin="-t textredirection[0] starttcr\n-t kvmredirection[0] startkvm\n")
        for family in ("text", "kvm"):
            self.initial[family] = self.states(family)

        def run_with(switches):
            ran = self.start(word, False, switches)
            states = {family: self.states(family) for family in ("text", "kvm")}
            for family, found in states.items():
                self.put_back(family, found)
            return ran, states
        cut = first_at(run_with({})[0].records, "RequestPowerStateChange") - 2
        refused = first_at(run_with({"drop-after": cut})[0].records, "RequestStateChange", "3", after=cut)
        probe = run_with({"drop-after": cut, "refuse-at": refused})[0]
        lost = first_at(probe.records, "RequestPowerStateChange", after=refused) - 1
        ran, states = run_with({"drop-after": cut, "refuse-at": refused, "lose-at": lost})
        self.assertIn("left enabled", ran.shown)
        self.assertNotIn("RequestPowerStateChange", [m for _, m, _ in ran.records[lost:]])
        self.assertEqual(states["kvm"], {"CIM_KVMRedirectionSAP": "3"}, ran.shown)


if __name__ == "__main__":
    unittest.main()
