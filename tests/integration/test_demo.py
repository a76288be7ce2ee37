"""scripts/demo's viewer step (scripts/lumikon-demo.py) interrupted as the demo
is: by Ctrl+C, which reaches the terminal's whole process group, or by the
SIGTERM that the interrupted demo sends the step. The step stops what it
started and ends by that signal at once, saying nothing (the demo says it in
one line), never with a traceback. The demo as a whole installs packages and
builds before it runs anything, too slow and too wide for a test."""
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest

import xdisplay
from lumikon_run import KVM_PORT, LUMIKON, SOURCE
from vantrel_run import default_signals

STEP = os.path.join(SOURCE, "scripts", "lumikon-demo.py")


def children_of():
    """Each running process's id under its parent's."""
    children = {}
    for name in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/stat" % name) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except (OSError, IndexError):
            continue
        if fields[0] != "Z":
            children.setdefault(int(fields[1]), []).append(int(name))
    return children


def descendants(pid):
    tree, found, pending = children_of(), [], [pid]
    while pending:
        for child in tree.get(pending.pop(), []):
            found.append(child)
            pending.append(child)
    return found


def name_of(pid):
    try:
        with open("/proc/%d/comm" % pid) as f:
            return f.read().strip()
    except OSError:
        return ""


def alive(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def port_in_use(port):
    with socket.socket() as s:
        return s.connect_ex(("127.0.0.1", port)) == 0


@unittest.skipUnless(os.path.exists(LUMIKON) and xdisplay.AVAILABLE and os.path.exists("/usr/sbin/sshd")
                     and shutil.which("ssh-keygen"), "needs the staged Lumikon, Xvfb and OpenSSH's sshd")
class DemoViewerStepInterrupted(unittest.TestCase):
    def test_the_step_stops_what_it_started_and_ends_by_the_signal(self):
        rows = [
            {"name": "Ctrl+C", "signal": signal.SIGINT, "whole_group": True},
            {"name": "SIGTERM from the interrupted demo", "signal": signal.SIGTERM, "whole_group": False},
        ]
        for row in rows:
            with self.subTest(row["name"]):
                if port_in_use(KVM_PORT):
                    self.skipTest("the KVM server's port %d is in use" % KVM_PORT)
                folder = tempfile.TemporaryDirectory()
                self.addCleanup(folder.cleanup)
                step = subprocess.Popen([sys.executable, STEP, LUMIKON, os.path.join(folder.name, "shot.png")],
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                        start_new_session=True, preexec_fn=default_signals)
                self.addCleanup(lambda: step.poll() is None and os.killpg(step.pid, signal.SIGKILL))
                # Everything is started once the viewer runs.
                deadline = time.monotonic() + 60
                while "Lumikon" not in [name_of(pid) for pid in descendants(step.pid)]:
                    if step.poll() is not None:
                        self.fail("the step ended first: " + step.stdout.read() + step.stderr.read())
                    self.assertLess(time.monotonic(), deadline, "the viewer never started")
                    time.sleep(0.05)
                started = descendants(step.pid)
                if row["whole_group"]:
                    os.killpg(step.pid, row["signal"])
                else:
                    step.send_signal(row["signal"])
                out, err = step.communicate(timeout=30)
                self.assertEqual(step.returncode, -row["signal"], out + err)
                self.assertNotIn("Traceback", err)
                self.assertNotIn("Screenshot", out)
                deadline = time.monotonic() + 10
                while any(alive(pid) for pid in started) and time.monotonic() < deadline:
                    time.sleep(0.05)
                self.assertEqual([name_of(pid) for pid in started if alive(pid)], [], "left running")


if __name__ == "__main__":
    unittest.main()
