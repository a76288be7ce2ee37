"""Lumikon, the KVM viewer, as a user runs it: under a virtual X display,
through Debian's sshd on a loopback port, to the RFB test server on the KVM
server's port. The window shows the server's framebuffer, keys and pointer
arrive as keysyms and button masks, a screen capture is written, and closing
ends the session with client message 18; bad command lines end with the
viewer's exit codes."""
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

import xdisplay

STAGE = os.environ.get("VANTREL_STAGE", "")
SOURCE = os.environ.get("VANTREL_SOURCE", os.path.join(os.path.dirname(__file__), "..", ".."))
LUMIKON = os.path.join(STAGE, "bin", "Lumikon")
RFBSERVER = os.path.join(SOURCE, "tools", "rfbserver", "rfbserver.py")
KVM_PORT = 5900
WIDTH, HEIGHT = 320, 240
# The floating toolbar covers the top of the window; the rows below it are compared.
COMPARED_FROM_ROW = 90


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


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
class LumikonTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if port_in_use(KVM_PORT):
            raise unittest.SkipTest("port %d is in use" % KVM_PORT)
        cls.tmp = tempfile.TemporaryDirectory()
        d = cls.tmp.name
        os.makedirs("/run/sshd", exist_ok=True)
        for name in ("host", "user", "stranger"):
            subprocess.run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", os.path.join(d, name)], check=True)
        shutil.copy(os.path.join(d, "user.pub"), os.path.join(d, "authorized_keys"))
        cls.ssh_port = free_port()
        with open(os.path.join(d, "sshd_config"), "w") as f:
            f.write("Port %d\nListenAddress 127.0.0.1\nHostKey %s/host\nPidFile %s/sshd.pid\n"
                    "AuthorizedKeysFile %s/authorized_keys\nStrictModes no\nUsePAM no\n"
                    "PermitRootLogin prohibit-password\nPasswordAuthentication no\n" % (cls.ssh_port, d, d, d))
        cls.sshd_log = open(os.path.join(d, "sshd.log"), "w")
        cls.sshd = subprocess.Popen(["/usr/sbin/sshd", "-D", "-e", "-f", os.path.join(d, "sshd_config")],
                                    stdout=cls.sshd_log, stderr=subprocess.STDOUT)
        cls.image = os.path.join(d, "screen.ppm")
        write_ppm(cls.image)
        cls.x = xdisplay.XvfbDisplay()
        if not wait_until(lambda: port_in_use(cls.ssh_port), 10):
            cls.tearDownClass()
            raise RuntimeError("sshd did not start")

    @classmethod
    def tearDownClass(cls):
        cls.x.close()
        cls.sshd.terminate()
        cls.sshd.wait(timeout=10)
        cls.sshd_log.close()
        cls.tmp.cleanup()

    def setUp(self):
        self.work = tempfile.mkdtemp(dir=self.tmp.name)
        self.record = os.path.join(self.work, "record.jsonl")
        self.server = subprocess.Popen([sys.executable, RFBSERVER, "--image", self.image, "--port", str(KVM_PORT),
                                        "--script", "frame,repeat:200", "--record", self.record],
                                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.assertIn("listening", self.server.stdout.readline())
        self.viewer = None

    def tearDown(self):
        for process in (self.viewer, self.server):
            if process and process.poll() is None:
                process.kill()
                process.wait(timeout=10)
        if self.server.stdout:
            self.server.stdout.close()

    def start_viewer(self, *args, platform=None):
        # The tunnel checks the server's host key against the user's known hosts.
        os.makedirs(os.path.join(self.work, ".ssh"), exist_ok=True)
        with open(os.path.join(self.tmp.name, "host.pub")) as f:
            host_key = " ".join(f.read().split()[:2])
        with open(os.path.join(self.work, ".ssh", "known_hosts"), "w") as f:
            f.write("[127.0.0.1]:%d %s\n" % (self.ssh_port, host_key))
        env = dict(os.environ, DISPLAY=self.x.name, TMPDIR=self.work, HOME=self.work,
                   XDG_CONFIG_HOME=os.path.join(self.work, "config"))
        env.pop("QT_QPA_PLATFORM", None)
        if platform:
            env["QT_QPA_PLATFORM"] = platform
        with open(os.path.join(self.work, "viewer.err"), "a") as err:
            self.viewer = subprocess.Popen([LUMIKON] + list(args), env=env, stdout=subprocess.DEVNULL, stderr=err)
        return self.viewer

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

    def test_session_shows_the_framebuffer_sends_input_captures_and_ends_with_message_18(self):
        key = os.path.join(self.tmp.name, "user")
        self.start_viewer("-h", "127.0.0.1", "-p", str(self.ssh_port), "-u", getpass.getuser(), "-i", key)
        window = self.x.find("Norvex KVM Viewer: ")
        self.assertIsNotNone(window, self.log() + repr(self.messages()))
        self.assertTrue(wait_until(lambda: len(self.seen("FramebufferUpdateRequest")) >= 3))
        left, top, width, height = self.x.geometry(window)
        self.assertEqual((width, height), (WIDTH, HEIGHT))

        # The window shows the server's framebuffer.
        shown = wait_until(lambda: self.x.pixels(left, top, WIDTH, HEIGHT)
                           if self.x.pixels(left, top + HEIGHT - 1, 1, 1)[0][0] != (0, 0, 0) else None)
        mismatches = [(x, y) for y in range(COMPARED_FROM_ROW, HEIGHT) for x in range(WIDTH)
                      if not close_enough(shown[y][x], pattern(x, y))]
        self.assertEqual(mismatches[:5], [])

        # Ctrl+A, then a click below the toolbar.
        for keysym, down in ((0xffe3, True), (0x61, True), (0x61, False), (0xffe3, False)):
            self.x.key(keysym, down)
        keys = wait_until(lambda: [(m["down"], m["key"]) for m in self.seen("KeyEvent")]
                          if len(self.seen("KeyEvent")) >= 4 else None)
        self.assertEqual(keys, [(1, 0xffe3), (1, 0x61), (0, 0x61), (0, 0xffe3)])
        self.x.click(left + 100, top + 150)
        def pointers():
            return [(m["mask"], m["x"], m["y"]) for m in self.seen("PointerEvent")]
        wait_until(lambda: (1, 100, 150) in pointers() and pointers()[-1] == (0, 100, 150))
        self.assertIn((1, 100, 150), pointers())
        self.assertEqual(pointers()[-1], (0, 100, 150))

        # "Screen Capture", the second item from the right of the toolbar.
        toolbar = self.x.find("ViewerToolBar", exact=True)
        self.assertIsNotNone(toolbar)
        bar_left, bar_top, bar_width, bar_height = self.x.geometry(toolbar)
        box = None
        for offset in (58, 52, 64, 46, 70):
            self.x.click(bar_left + bar_width - offset, bar_top + bar_height // 2)
            box = self.x.find("Norvex KVM Viewer", seconds=2, exact=True)
            if box:
                break
            about = self.x.find("About", seconds=0.2, exact=True)
            if about:
                self.x.request_close(about)
        self.assertIsNotNone(box, "no capture confirmation")
        captures = glob.glob(os.path.join(self.work, "Pictures", "NorvexKVMScreenShot", "Lumikon_*.png"))
        self.assertEqual(len(captures), 1)
        ppm = subprocess.run(["convert", captures[0], "ppm:-"], capture_output=True, check=True).stdout
        cap_width, cap_height, captured = read_ppm(ppm)
        self.assertEqual((cap_width, cap_height), (WIDTH, HEIGHT))
        self.assertTrue(all(close_enough(captured[y][x], pattern(x, y))
                            for y in range(0, HEIGHT, 7) for x in range(0, WIDTH, 7)))
        self.x.request_close(box)
        self.assertTrue(wait_until(lambda: not self.x.find("Norvex KVM Viewer", seconds=0, exact=True)))

        # Closing asks, and OK ends the session with client message 18.
        self.x.request_close(window)
        question = self.x.find("Norvex KVM Viewer", exact=True)
        self.assertIsNotNone(question)
        # Return answers OK, once the box has the keyboard focus.
        for _ in range(5):
            self.x.focus(question)
            time.sleep(0.3)
            self.x.tap(0xff0d)
            if wait_until(lambda: "User has chosen to end KVM session" in self.log(), 2):
                break
        try:
            self.viewer.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.fail("\n".join(line.split(" $$<")[0] for line in self.log().splitlines()[-25:]))
        self.assertEqual(self.viewer.returncode, 0)
        self.assertEqual([m["flag"] for m in self.seen("UserTermination")], [1])
        self.assertIn("User has chosen to end KVM session (waiting for termination).", self.log())
        self.assertIn("userTerminationCompleted received, closing main window.", self.log())

    def test_refused_key_is_reported_and_ends_with_code_2(self):
        key = os.path.join(self.tmp.name, "stranger")
        self.start_viewer("-h", "127.0.0.1", "-p", str(self.ssh_port), "-u", getpass.getuser(), "-i", key)
        box = self.x.find("Unable to connect to VNC host 127.0.0.1:%d." % self.ssh_port, exact=True)
        self.assertIsNotNone(box, self.log())
        self.x.request_close(box)
        self.assertEqual(self.viewer.wait(timeout=20), 2, self.log())
        self.assertIn("Closing Viewer.", self.log())

    def test_bad_command_lines_end_with_their_codes_and_log_lines(self):
        key = os.path.join(self.tmp.name, "user")
        missing = os.path.join(self.tmp.name, "missing")
        cases = [
            (["-h", "127.0.0.1", "-p", "70000", "-u", "kvm", "-i", key], 0, "ERROR: Invalid port 70000."),
            (["-h", "127.0.0.1", "-u", "kvm", "-i", missing], 2,
             "ERROR: KVMSSHKey does not exist in the path provided. Error code: 2"),
            (["-u", "kvm", "-i", key], 0, "ERROR: Hostname is missing."),
            (["-h", "127.0.0.1", "-i", key], 0, "ERROR: KVM user is missing."),
            (["-h", "127.0.0.1", "-kcert"], 0,
             "ERROR: -kcert requires -certauthconfig <path> to specify certificate template names."),
            (["-JSON", "https://portal/launch?base64JSON=e30="], 0, "JSON input provided Launching viewer for Vokt"),
        ]
        for args, code, line in cases:
            with self.subTest(args=args):
                for old in glob.glob(os.path.join(self.work, "Lumikon_*.log")):
                    os.remove(old)
                viewer = self.start_viewer(*args, platform="offscreen")
                self.assertEqual(viewer.wait(timeout=20), code)
                self.assertIn(line, self.log())
                self.assertIn("INFO:  Norvex KVM Viewer logging started. $$<Lumikon><", self.log())


if __name__ == "__main__":
    unittest.main()
