"""startoskvm end to end with the real viewer: vantrel enables the access
point on the simulator and starts Lumikon (found through the registry file)
with the KVM key, user "kvm" and the simulator's address, on SSH's own
port. The peers live in a namespace of their own (usbr_peers): sshd on port
22 of that host, its tunnel reaching the RFB test server on the KVM server's
port, and the viewer drawing on a virtual X display. The viewer shows the
server's framebuffer; the user's close ends the session with client message
18, the viewer with 0 and vantrel with its success line. A viewer whose
connection fails ends the start as failed, not as a missing key."""
import glob
import json
import os
import subprocess
import sys
import unittest

import usbr_peers
import xdisplay
from lumikon_run import KVM_PORT, LUMIKON, RFBSERVER, wait_until, write_ppm
from usbr_peers import login_options

# The viewer is given the address the simulator answers on.
KVM_HOST = usbr_peers.HOST


@unittest.skipUnless(usbr_peers.available(), "needs root, OpenSSH, unshare and nsenter")
@unittest.skipUnless(xdisplay.AVAILABLE, "Xvfb or the X libraries are missing")
class KVMViewerSessionTest(unittest.TestCase):
    def setUp(self):
        self.peers = usbr_peers.UsbrPeers(ssh_addresses=((KVM_HOST, 22),))
        self.addCleanup(self.peers.close)
        self.x = xdisplay.XvfbDisplay()
        self.addCleanup(self.x.close)
        self.sim_port = self.peers.start_simulator()
        d = self.peers.tmp
        # The viewer's installation is the one vantrel runs from.
        os.symlink(os.path.abspath(LUMIKON), os.path.join(d, "install", "bin", "Lumikon"))
        with open(self.peers.registry, "a") as f:
            f.write("\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvex\\KVM Viewer]\n\"InstallationPath\"=\"%s/install\"\n" % d)
        image = os.path.join(d, "screen.ppm")
        write_ppm(image)
        self.record = os.path.join(d, "record.jsonl")
        server = self.peers.spawn([sys.executable, RFBSERVER, "--image", image, "--port", str(KVM_PORT),
                                   "--script", "frame,repeat:200", "--record", self.record],
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.assertIsNotNone(usbr_peers.read_line_with(server.stdout, "listening", 10))
        self.logs = os.path.join(d, "logs")
        os.makedirs(self.logs)

    def seen(self, kind):
        if not os.path.exists(self.record):
            return []
        with open(self.record) as f:
            return [m for m in (json.loads(line) for line in f if line.strip()) if m["type"] == kind]

    def viewer_log(self):
        text = ""
        for path in sorted(glob.glob(os.path.join(self.logs, "Lumikon_*.log"))):
            with open(path, errors="replace") as f:
                text += f.read()
        return text

    def test_startoskvm_shows_the_framebuffer_and_succeeds_when_the_user_closes(self):
        session = self.peers.vantrel_process(
            [*login_options(self.sim_port), "-t", "kvmredirection[0]", "startoskvm"],
            {"DISPLAY": self.x.name, "TMPDIR": self.logs, "XDG_CONFIG_HOME": os.path.join(self.peers.tmp, "config")})
        # The start runs the viewer twice (its check run first), each a sanitised Qt start.
        window = self.x.find("Norvex KVM Viewer: ", seconds=60)
        # The viewer may hold vantrel's pipes open: its log tells what went wrong.
        self.assertIsNotNone(window, self.viewer_log())
        self.assertTrue(wait_until(lambda: self.seen("SetEncodings")
                                   and len(self.seen("FramebufferUpdateRequest")) >= 2), self.viewer_log())

        # The window's close asks; Return answers OK once the box has the focus.
        self.x.request_close(window)
        question = self.x.find("Norvex KVM Viewer", exact=True)
        self.assertIsNotNone(question, self.viewer_log())
        for _ in range(10):
            self.x.focus(question)
            self.x.tap(0xff0d)
            if wait_until(lambda: "User has chosen to end KVM session" in self.viewer_log(), 1):
                break
        out, err = session.communicate(timeout=30)
        self.assertEqual(session.returncode, 0, out + err + self.viewer_log())
        self.assertIn("[3/3] Ready to launch KVM Viewer ...\n", err)
        self.assertIn("KVM startoskvm command successful", out)
        self.assertEqual([m["flag"] for m in self.seen("UserTermination")], [1])

    def test_a_viewer_that_cannot_connect_fails_the_start_without_blaming_the_key(self):
        # The key file is there; the viewer refuses the server's unknown host key.
        with open(os.path.join(self.peers.tmp, ".ssh", "known_hosts"), "w"):
            pass
        session = self.peers.vantrel_process(
            [*login_options(self.sim_port), "-t", "kvmredirection[0]", "startoskvm"],
            {"DISPLAY": self.x.name, "TMPDIR": self.logs, "XDG_CONFIG_HOME": os.path.join(self.peers.tmp, "config")})
        box = self.x.find("Unable to connect to VNC host %s:22." % KVM_HOST, exact=True, seconds=60)
        self.assertIsNotNone(box, self.viewer_log())
        self.x.request_close(box)
        out, err = session.communicate(timeout=30)
        self.assertNotEqual(session.returncode, 0, out + err)
        self.assertIn("KVM startoskvm command failed", out)
        self.assertNotIn("KVM SSHkey not found", out + err)
        self.assertIn("host key of %s:22 is not known" % KVM_HOST, self.viewer_log())


if __name__ == "__main__":
    unittest.main()
