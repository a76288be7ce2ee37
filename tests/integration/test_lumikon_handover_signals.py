"""Lumikon ended by Ctrl+C, SIGTERM or SIGHUP (to it alone or to its process
group) while the portal's outside viewer runs: the staged Lumikon, started
with -JSON as the portal starts it, in an installation of the test's own whose
settings point the TVN viewer, Brindo and PuTTY at stand-ins that last until
they are ended. The viewer must be ended (one that ignores SIGTERM by the
SIGKILL after the bound), the hand-over block or PuTTY's password file wiped
and removed, and Lumikon must end by the signal without printing or logging
the password. A second signal while that end waits for a viewer that ignores
SIGTERM cuts it short, but the viewer is killed and the block or file removed
all the same."""
import base64
import glob
import json
import os
import shutil
import signal
import tempfile
import unittest

from handover_signals import ENDS_WITH_0, IGNORES_SIGNALS, NOTES_TERM, interrupt_handover, write_standin
from shares import share

STAGE = os.environ.get("VANTREL_STAGE", "")
LUMIKON = os.path.join(STAGE, "bin", "Lumikon")
SECRET = "handover-secret"

LAUNCHES = {
    "tvnViewer": {"viewerName": "TVNViewer", "remoteHost": "10.9.8.7", "port": "5901", "password": SECRET},
    "brindo": {"viewerName": "Brindo", "remoteHost": "10.9.8.7"},
    "putty": {"putty": {"host": "10.9.8.7", "port": "22", "protocol": "ssh", "userName": "ann",
                        "password": SECRET}},
}


@unittest.skipUnless(os.path.exists(LUMIKON), "Lumikon is not staged")
class HandoverSignalTest(unittest.TestCase):
    # Each signal to Lumikon alone and to its group; viewers that end with 0
    # when asked and viewers that must be killed; then a second signal (and
    # to whom) while Lumikon waits for a viewer that ignores SIGTERM: a
    # terminal's double Ctrl+C, Ctrl+C then a kill, a kill twice.
    ROWS = (
        ("tvnViewer", ENDS_WITH_0, signal.SIGTERM, False, None),
        ("tvnViewer", IGNORES_SIGNALS, signal.SIGTERM, True, None),
        ("brindo", IGNORES_SIGNALS, signal.SIGHUP, False, None),
        ("tvnViewer", ENDS_WITH_0, signal.SIGHUP, True, None),
        ("putty", ENDS_WITH_0, signal.SIGINT, False, None),
        ("tvnViewer", ENDS_WITH_0, signal.SIGINT, True, None),
        ("tvnViewer", NOTES_TERM, signal.SIGINT, True, (signal.SIGINT, True)),
        ("brindo", NOTES_TERM, signal.SIGINT, True, (signal.SIGTERM, False)),
        ("putty", NOTES_TERM, signal.SIGTERM, False, (signal.SIGTERM, False)),
        ("putty", NOTES_TERM, signal.SIGHUP, False, (signal.SIGINT, True)),
    )
    SHARES = 2

    def setUp(self):
        self.root = os.path.realpath(tempfile.mkdtemp(prefix="lumikon-signals-"))
        self.addCleanup(shutil.rmtree, self.root, True)
        self.bin = os.path.join(self.root, "bin")
        os.makedirs(self.bin)
        os.makedirs(os.path.join(self.root, "config"))
        self.lumikon = os.path.join(self.bin, "Lumikon")
        try:
            os.link(LUMIKON, self.lumikon)
        except OSError:
            shutil.copy2(LUMIKON, self.lumikon)
        self.work = os.path.join(self.root, "work")
        os.makedirs(self.work)

    def test_a_signal_while_the_outside_viewer_runs_ends_it_and_removes_what_it_was_handed(self):
        env = dict(os.environ, TMPDIR=self.work, HOME=self.work, QT_QPA_PLATFORM="offscreen")
        for key, standin, sig, group, second in share(self.ROWS):
            with self.subTest(key, ignores=standin is not ENDS_WITH_0, signal=signal.Signals(sig).name, group=group,
                              second=second and signal.Signals(second[0]).name):
                viewer = write_standin(os.path.join(self.root, "viewers", key), standin)
                with open(os.path.join(self.root, "config", "outsideViewers.json"), "w") as f:
                    json.dump({key: viewer}, f)
                launch = "vokt://launch?base64JSON=" + base64.b64encode(json.dumps(LAUNCHES[key]).encode()).decode()
                interrupt_handover(self, [self.lumikon, "-JSON", launch], env, viewer, sig, group, SECRET.encode(),
                                   second)
                log = self.log()
                self.assertNotIn(SECRET, log)
                # A viewer that ends by itself on the group's signal may be seen gone before Lumikon's own signal
                # is handled: Lumikon then ends by it all the same (its default action), its hand-over removed.
                # A second signal cuts the end short before it is logged.
                if second is None and (not group or standin is IGNORES_SIGNALS):
                    self.assertIn("The outside viewer was ended on signal %d" % sig, log)

    def log(self):
        text = ""
        for path in glob.glob(os.path.join(self.work, "Lumikon_*.log")):
            with open(path, errors="replace") as f:
                text += f.read()
            os.remove(path)
        return text


if __name__ == "__main__":
    unittest.main()
