"""A read inside a start's wait whose reply is lost: a read changes nothing, so the wait reads again at its next poll
and the start goes on (no silent sleep to the wait's limit, no time-out of the system). The table cuts the reply to
one read of each KVM wait (the consent wait of a desktop that asks its user, the boot wait after the power
cycle, and the poll of the job that the access point's enable starts), in text and in JSON mode, and checks that the read is sent again and the start ends as it does without the
cut: the viewer started and the access point left enabled for it."""
import json
import os
import tempfile
import time
import unittest

from dashsim_run import login_json, login_options, simulator, switch_faults
from kvm_stand_in import viewer_installation
from shares import share
from test_round_trips import SimulatorLog, operation

SAP = "CIM_KVMRedirectionSAP"
JOB = "CIM_ConcreteJob"


class LostWaitReadTest(unittest.TestCase):
    SHARES = 3

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.install, environment = viewer_installation(cls.tmp.name)
        cls.record = environment["KVM_VIEWER_RECORD"]
        os.environ.update(environment)
        cls.log = SimulatorLog(os.path.join(cls.tmp.name, "sim.log"))
        cls.context = simulator("--job-polls", "1", "--kvm-consent", "granted", "--kvm-consent-reads", "2",
                                "--log", cls.log.path)
        cls.port = cls.context.__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.context.__exit__(None, None, None)
        cls.tmp.cleanup()

    def start(self, word, as_json, drop_after=None):
        """Runs a start with the reply after the `drop_after`th cut; the result, all it wrote and the requests the
        system got (action, class)."""
        # The access point of an earlier row is left enabled for its viewer.
        self.install.run(*login_options(self.port), "-t", "kvmredirection[0]", "disable")
        switch_faults(self.port, {} if drop_after is None else {"drop-after": drop_after})
        if os.path.exists(self.record):
            os.remove(self.record)
        self.log.new_blocks()
        if as_json:
            result = self.install.run_json({**login_json(self.port), "t": "kvmredirection[0]", "Commands": [word]},
                                           timeout=400)
        else:
            result = self.install.run(*login_options(self.port), "-t", "kvmredirection[0]", word, timeout=400)
        return result, result.stdout + result.stderr, [operation(request) for request, _ in self.log.new_blocks()]

    def enabled_state(self):
        result = self.install.run(*login_options(self.port), "-t", "kvmredirection[0]", "show")
        return [line.split(": ", 1)[1] for line in result.stdout.splitlines() if line.startswith("Enabled State")][0]

    def test_a_lost_read_inside_a_wait_is_read_again(self):
        def after_enable(requests):
            return requests.index(("RequestStateChange", SAP))

        def after_power_cycle(requests):
            return requests.index(("RequestPowerStateChange", "CIM_PowerManagementService"))

        # (the start, the wait, the class it reads, where in a clean run its first read is, which of its reads
        #  is lost)
        cases = [("startoskvm", "consent", SAP, after_enable, 2),
                 ("startoskvm", "consent", SAP, after_enable, 1),
                 ("startkvm", "boot", SAP, after_power_cycle, 1),
                 ("startkvm", "boot", SAP, after_power_cycle, 2),
                 ("startkvm", "enable's job", JOB, after_enable, 1)]
        for word, wait, read, anchor, nth in share(cases):
            for as_json in (False, True):
                with self.subTest(word=word, wait=wait, nth=nth, json=as_json):
                    clean, shown, requests = self.start(word, as_json)
                    self.assertEqual(clean.returncode, 0, shown)
                    reads = [i for i, r in enumerate(requests) if r[1] == read and i > anchor(requests)]
                    # Each exchange (after the login's one challenge) is a reply of the simulator's count.
                    lost = reads[nth - 1] + 1
                    began = time.monotonic()
                    result, shown, requests = self.start(word, as_json, drop_after=lost)
                    self.assertLess(time.monotonic() - began, 120, "slept to the wait's limit")
                    self.assertEqual(result.returncode, 0, shown)
                    self.assertNotIn("timed out", shown)
                    self.assertEqual(requests[lost - 1][1], read, requests)
                    self.assertGreater(len(requests), lost, "nothing sent after the lost reply")
                    self.assertEqual(requests[lost][1], read, "the lost read is not read again")
                    self.assertTrue(os.path.exists(self.record), "the viewer was not started: " + shown)
                    if as_json:
                        self.assertEqual(json.loads(result.stdout).get("ErrorCode", 0), 0, shown)
                    self.assertEqual(self.enabled_state(), "Enabled")

    def test_a_read_lost_before_the_reboot_ends_the_start_and_disables(self):
        # The listing of the systems to restart changes nothing: the enable is known done and undone.
        for as_json in share((False, True)):
            with self.subTest(json=as_json):
                clean, shown, requests = self.start("startkvm", as_json)
                self.assertEqual(clean.returncode, 0, shown)
                enabled = requests.index(("RequestStateChange", SAP))
                lost = requests.index(("Enumerate", "CIM_ComputerSystem"), enabled) + 1
                result, shown, requests = self.start("startkvm", as_json, drop_after=lost)
                self.assertEqual(result.returncode, 255, shown)
                self.assertIn("Read failed", shown)
                self.assertNotIn("RequestPowerStateChange", [action for action, _ in requests])
                self.assertIn(("RequestStateChange", SAP), requests[lost:], shown)
                self.assertEqual(self.enabled_state(), "Disabled")


if __name__ == "__main__":
    unittest.main()
