"""KVM starts whose viewer window is closed before its session began, end to
end with the real Lumikon: vantrel enables the access point (startoskvm),
asks for the reboot into KVM (startkvm, startwinrekvm) or changes nothing
(connect), then starts the viewer found through the registry file (in JSON
mode through Lumikon_64); the user closes the window while the viewer waits
for an SSH server that never answers. No session was opened, so no start
reports success: each ends with exit 255 and the viewer's reason ("isSuccessful"
"false" in JSON) and leaves the access point disabled. The peers live in a
namespace of their own (usbr_peers): the managed system 127.0.0.2 with the
simulator and, on SSH's port 22, the silent server."""
import glob
import json
import os
import subprocess
import sys
import unittest

import usbr_peers
import xdisplay
from lumikon_run import LUMIKON, wait_until
from usbr_peers import HOST, login_json, login_options

# Takes every connection on the address's port 22 and never says a word.
SILENT_SSH_SERVER = """import socket, sys
listener = socket.create_server((sys.argv[1], 22))
held = []
while True:
    held.append(listener.accept()[0])
"""
CLOSED_EARLY = "Error: The KVM viewer was closed before its session with %s began; no KVM session was opened" % HOST


@unittest.skipUnless(usbr_peers.available(), "needs root, OpenSSH, unshare and nsenter")
@unittest.skipUnless(xdisplay.AVAILABLE and os.path.exists(LUMIKON), "Xvfb, the X libraries or Lumikon are missing")
class KVMViewerClosedEarlyTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # sshd takes the USB port only: SSH's port 22 is the silent server's.
        cls.peers = usbr_peers.UsbrPeers()
        try:
            cls._arrange()
        except Exception:
            cls.peers.close()
            raise

    @classmethod
    def _arrange(cls):
        d = cls.peers.tmp
        cls.sim_port = cls.peers.start_simulator(extra=("--job-polls", "1"))
        cls.viewer_folder = os.path.join(d, "install", "bin")
        os.symlink(os.path.abspath(LUMIKON), os.path.join(cls.viewer_folder, "Lumikon"))
        with open(cls.peers.registry, "a") as f:
            f.write("\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvex\\KVM Viewer]\n\"InstallationPath\"=\"%s/install\"\n" % d)
        script = os.path.join(d, "silent_ssh_server.py")
        with open(script, "w") as f:
            f.write(SILENT_SSH_SERVER)
        cls.peers.spawn([sys.executable, script, HOST], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if not cls.peers.wait_for_port(HOST, 22, 10):
            raise RuntimeError("the silent SSH server did not start")
        cls.display = xdisplay.XvfbDisplay()

    @classmethod
    def tearDownClass(cls):
        cls.display.close()
        cls.peers.close()

    def access_point_state(self):
        shown = self.peers.run_vantrel([*login_options(self.sim_port), "-t", "kvmredirection[0]", "show"])
        states = [line.split(": ", 1)[1] for line in shown.stdout.splitlines() if line.startswith("Enabled State")]
        self.assertTrue(states, shown.stdout + shown.stderr)
        return states[0]

    def viewer_log(self, folder):
        text = ""
        for path in sorted(glob.glob(os.path.join(folder, "Lumikon_*.log"))):
            with open(path, errors="replace") as f:
                text += f.read()
        return text

    def start_and_close_the_viewer(self, word, json_mode, logs):
        """vantrel's start of `word`, whose viewer window the user closes as
        soon as it shows; vantrel's exit code, output and error output."""
        environment = {"DISPLAY": self.display.name, "TMPDIR": logs,
                       "XDG_CONFIG_HOME": os.path.join(self.peers.tmp, "config")}
        if json_mode:
            environment["Lumikon_64"] = self.viewer_folder
            session = self.peers.vantrel_process(["-jdo"], environment)
            session.stdin.write(json.dumps({**login_json(self.sim_port), "t": "kvmredirection[0]",
                                            "Commands": [word]}) + "\n")
            session.stdin.flush()
        else:
            session = self.peers.vantrel_process([*login_options(self.sim_port), "-t", "kvmredirection[0]", word],
                                                 environment)
        try:
            window = self.display.find("Lumikon", seconds=90, exact=True)
            self.assertIsNotNone(window, self.viewer_log(logs))
            self.display.request_close(window)
            question = self.display.find("Norvex KVM Viewer", exact=True)
            self.assertIsNotNone(question, self.viewer_log(logs))
            for _ in range(10):
                self.display.focus(question)
                self.display.tap(0xff0d)  # Return: Yes
                if wait_until(lambda: "User has chosen to close KVM session" in self.viewer_log(logs), 1):
                    break
            out, err = session.communicate(timeout=60)
        finally:
            if session.poll() is None:
                session.kill()
                session.wait()
        return session.returncode, out, err

    def test_no_start_succeeds_when_the_window_is_closed_before_the_session(self):
        self.assertEqual(self.access_point_state(), "Disabled", "the rows start from a disabled access point")
        for word, json_mode in (("startoskvm", False), ("startoskvm", True), ("startkvm", False),
                                ("startwinrekvm", False), ("connect", False)):
            with self.subTest(word=word, json=json_mode):
                logs = os.path.join(self.peers.tmp, "logs-%s-%s" % (word, "json" if json_mode else "text"))
                os.makedirs(logs)
                code, out, err = self.start_and_close_the_viewer(word, json_mode, logs)
                state = self.access_point_state()
                if state != "Disabled":
                    # The next row starts from a disabled access point all the same.
                    self.peers.run_vantrel([*login_options(self.sim_port), "-t", "kvmredirection[0]", "disable"])
                self.assertEqual(code, 255, out + err + self.viewer_log(logs))
                self.assertIn(CLOSED_EARLY, out + err)
                self.assertNotIn("command successful", out)
                if json_mode:
                    self.assertIn('"isSuccessful" : "false"', out)
                    self.assertNotIn('"isSuccessful" : "true"', out)
                else:
                    self.assertIn("KVM %s command failed" % word, out)
                self.assertIn("User has closed the viewer before the KVM session began", self.viewer_log(logs))
                # Enabled for the viewer, disabled again after it (connect enabled nothing).
                self.assertEqual(state, "Disabled", out + err)


if __name__ == "__main__":
    unittest.main()
