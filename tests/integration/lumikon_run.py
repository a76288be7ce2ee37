"""What the viewer's end-to-end tests share: Debian's sshd on a loopback port
letting the current user in with a fresh key, a virtual X display, the
staged Lumikon started with its log in a folder of the test's own, and the
RFB test server on the KVM server's port."""
import getpass
import glob
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest

import private_network
import xdisplay
from sshd_peer import SshdPeer

STAGE = os.environ.get("VANTREL_STAGE", "")
SOURCE = os.environ.get("VANTREL_SOURCE", os.path.join(os.path.dirname(__file__), "..", ".."))
LUMIKON = os.path.join(STAGE, "bin", "Lumikon")
RFBSERVER = os.path.join(SOURCE, "tools", "rfbserver", "rfbserver.py")
KVM_PORT = 5900
USER = getpass.getuser()
WIDTH, HEIGHT = 320, 240


def port_in_use(port):
    with socket.socket() as s:
        return s.connect_ex(("127.0.0.1", port)) == 0


def wait_until(condition, seconds=20):
    deadline = time.time() + seconds
    while time.time() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    return condition()


def pattern(x, y):
    return ((x * 255) // WIDTH, (y * 255) // HEIGHT, ((x // 40 + y // 40) % 2) * 255)


def write_ppm(path):
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (WIDTH, HEIGHT))
        f.write(bytes(v for y in range(HEIGHT) for x in range(WIDTH) for v in pattern(x, y)))


def read_ppm(data):
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    width, height = int(fields[1]), int(fields[2])
    pixels = data[pos + 1:]
    return width, height, [[tuple(pixels[3 * (y * width + x):3 * (y * width + x) + 3]) for x in range(width)]
                           for y in range(height)]


def close_enough(a, b):
    return all(abs(p - q) <= 8 for p, q in zip(a, b))



@unittest.skipUnless(xdisplay.AVAILABLE, "Xvfb or the X libraries are missing")
@unittest.skipUnless(os.path.exists("/usr/sbin/sshd") and shutil.which("ssh-keygen"), "OpenSSH is not installed")
class ViewerTestCase(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # sshd binds the port the test found free.
        private_network.enter_or_skip()
        cls.tmp = tempfile.TemporaryDirectory()
        d = cls.tmp.name
        cls.sshd = SshdPeer(d, ("host", "user", "stranger"))
        cls.ssh_port = cls.sshd.port
        cls.image = os.path.join(d, "screen.ppm")
        write_ppm(cls.image)
        cls.x = xdisplay.XvfbDisplay()
        if not wait_until(lambda: port_in_use(cls.ssh_port), 10):
            cls.tearDownClass()
            raise RuntimeError("sshd did not start")

    @classmethod
    def tearDownClass(cls):
        cls.x.close()
        cls.sshd.close()
        cls.tmp.cleanup()

    def setUp(self):
        self.work = tempfile.mkdtemp(dir=self.tmp.name)
        self.record = os.path.join(self.work, "record.jsonl")
        self.server = None
        self.viewer = None

    def tearDown(self):
        for process in (self.viewer, self.server):
            if process and process.poll() is None:
                process.kill()
                process.wait(timeout=10)
        if self.server and self.server.stdout:
            self.server.stdout.close()

    def start_server(self):
        """The RFB test server on the KVM server's port: one frame, then a frame every 200 ms."""
        if port_in_use(KVM_PORT):
            self.skipTest("port %d is in use" % KVM_PORT)
        self.server = subprocess.Popen([sys.executable, RFBSERVER, "--image", self.image, "--port", str(KVM_PORT),
                                        "--script", "frame,repeat:200", "--record", self.record],
                                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.assertIn("listening", self.server.stdout.readline())

    def key_file(self, name):
        """"user" is let in, "stranger" is not."""
        return os.path.join(self.tmp.name, name)

    def public_key(self, name):
        """"host", "user" or "stranger" as a known-hosts line lists it: type and key."""
        with open(os.path.join(self.tmp.name, name + ".pub")) as f:
            return " ".join(f.read().split()[:2])

    def start_viewer(self, *args, platform=None, host_key_known=True):
        """`host_key_known`: True lists sshd's key for its port, False lists
        nothing, a text is the user's known-hosts file as it is."""
        # The tunnel checks the server's host key against the user's known hosts.
        os.makedirs(os.path.join(self.work, ".ssh"), exist_ok=True)
        with open(os.path.join(self.work, ".ssh", "known_hosts"), "w") as f:
            if isinstance(host_key_known, str):
                f.write(host_key_known)
            elif host_key_known:
                f.write("[127.0.0.1]:%d %s\n" % (self.ssh_port, self.public_key("host")))
        env = dict(os.environ, DISPLAY=self.x.name, TMPDIR=self.work, HOME=self.work,
                   XDG_CONFIG_HOME=os.path.join(self.work, "config"))
        env.pop("QT_QPA_PLATFORM", None)
        if platform:
            env["QT_QPA_PLATFORM"] = platform
        with open(os.path.join(self.work, "viewer.err"), "a") as err:
            self.viewer = subprocess.Popen([LUMIKON] + list(args), env=env, stdout=subprocess.DEVNULL, stderr=err)
        return self.viewer

    def exit_code(self, seconds):
        """The viewer's exit code; a viewer still running after `seconds` fails the test with its log."""
        try:
            return self.viewer.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            self.fail("the viewer still runs after %d s:\n%s" % (seconds, self.log()))

    def log(self):
        paths = glob.glob(os.path.join(self.work, "Lumikon_*.log")) + [os.path.join(self.work, "viewer.err")]
        text = ""
        for path in paths:
            if os.path.exists(path):
                with open(path, errors="replace") as f:
                    text += f.read()
        return text

    def messages(self):
        if not os.path.exists(self.record):
            return []
        with open(self.record) as f:
            return [json.loads(line) for line in f if line.strip()]

    def seen(self, kind):
        return [m for m in self.messages() if m["type"] == kind]

