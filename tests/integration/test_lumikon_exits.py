"""Lumikon's exit codes as the console that starts it reads them, each with
its reason on standard error: a first connection that fails is shown and
ends with 4, a missing key file ends with 2 at once, a refused command line
ends with 3 (the other command-line checks are unit tests of the start-up),
a window closed before its session began ends with 6, also in the middle of
the tunnel's connect. A log file name that is taken turns logging off, which
standard error says once."""
import glob
import os
import re
import socket
import subprocess
import tempfile
import threading
import time
import unittest

from lumikon_run import LUMIKON, USER, ViewerTestCase, port_in_use, wait_until
from test_relay_certs import closed_port


class SilentServer:
    """An SSH server that takes every connection and never says a word."""

    def __init__(self):
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.port = self.listener.getsockname()[1]
        self.connections = []
        threading.Thread(target=self._accept, daemon=True).start()

    @property
    def accepted(self):
        return len(self.connections)

    def _accept(self):
        try:
            while True:
                self.connections.append(self.listener.accept()[0])
        except OSError:
            pass  # closed

    def close(self):
        self.listener.close()
        for connection in self.connections:
            connection.close()


class LumikonExitTest(ViewerTestCase):
    def stderr(self):
        with open(os.path.join(self.work, "viewer.err")) as f:
            return f.read()

    def test_a_failed_first_connection_is_reported_and_ends_with_code_4(self):
        closed = closed_port(self)
        # sshd's key listed for the address's port 22, another key for sshd's own port.
        by_port = "127.0.0.1 %s\n[127.0.0.1]:%d %s\n" % (self.public_key("host"), self.ssh_port,
                                                         self.public_key("stranger"))
        cases = [
            ("refused key", self.ssh_port, "stranger", True,
             "Lumikon: The SSH server at 127.0.0.1:%d refused the key of user %s" % (self.ssh_port, USER)),
            ("unknown host key", self.ssh_port, "user", False,
             "host key of 127.0.0.1:%d is not known" % self.ssh_port),
            ("a port-22 line never vouches for another port", self.ssh_port, "user", by_port,
             "host key of 127.0.0.1:%d has changed" % self.ssh_port),
            ("nothing listens", closed, "user", True,
             "Lumikon: The SSH connection to 127.0.0.1:%d failed: Connection refused. Check the address and port"
             % closed),
        ]
        for name, port, key, known, line in cases:
            with self.subTest(name):
                if port == closed and port_in_use(port):
                    self.skipTest("port %d is in use" % port)
                self.work = tempfile.mkdtemp(dir=self.tmp.name)  # a log of the case's own
                self.start_viewer("-h", "127.0.0.1", "-p", str(port), "-u", USER, "-i", self.key_file(key),
                                  host_key_known=known)
                box = self.x.find("Unable to connect to VNC host 127.0.0.1:%d." % port, exact=True)
                self.assertIsNotNone(box, self.log())
                self.x.request_close(box)
                self.assertEqual(self.exit_code(20), 4, self.log())
                self.assertIn(line, self.log())
                self.assertEqual(self.stderr().count("Lumikon: "), 1, self.stderr())
                self.assertNotIn("KVM server at", self.stderr())
                # No style sheet is shipped, and its absence is no error.
                self.assertNotIn("Unable to load", self.log())
                if known is not True:
                    # Refused once, refused for good: no second tunnel.
                    self.assertNotIn("SSH connection retry attempt", self.log())

    def test_a_window_closed_before_its_session_began_ends_with_code_6(self):
        # No session can begin, whenever the close comes.
        server = SilentServer()
        self.addCleanup(server.close)
        port = server.port
        for name, when in (("as soon as the window shows", lambda: True),
                           ("while the tunnel waits for the SSH server", lambda: server.accepted > seen)):
            with self.subTest(name):
                self.work = tempfile.mkdtemp(dir=self.tmp.name)
                seen = server.accepted
                self.start_viewer("-u", USER, "-i", self.key_file("user"), "-h", "127.0.0.1", "-p", str(port))
                window = self.x.find("Lumikon", exact=True)
                self.assertIsNotNone(window, self.log())
                self.assertTrue(wait_until(when, 30), self.log())
                self.x.request_close(window)
                question = self.x.find("Norvex KVM Viewer", exact=True)
                self.assertIsNotNone(question, self.log())
                for _ in range(10):
                    self.x.focus(question)
                    self.x.tap(0xff0d)  # Return: Yes
                    if wait_until(lambda: "User has chosen to close KVM session" in self.log(), 1):
                        break
                self.assertEqual(self.exit_code(60), 6, self.log())
                self.assertEqual(self.stderr().count("Lumikon: "), 1, self.stderr())
                self.assertIn("Lumikon: the window was closed before the KVM session with 127.0.0.1:%d began: no "
                              "session was opened\n" % port, self.stderr())
                self.assertNotIn("Unable to connect", self.log())

    def test_bad_command_lines_end_with_their_codes_and_reasons(self):
        key = self.key_file("user")
        missing = self.key_file("missing")
        # What the values below would reach if they were taken: nothing may connect to it.
        server = SilentServer()
        self.addCleanup(server.close)
        port = server.port
        usage = "\nUsage: Lumikon -h HOST "
        cases = [
            ([], 3, "ERROR: Hostname is missing.", "Lumikon: no host given (-h HOST)\nUsage: Lumikon -h HOST "),
            # An empty host is none: nothing connects to ":22".
            (["-u", "kvm", "-i", key, "-h"], 3, "ERROR: Hostname is missing.", "Lumikon: no host given (-h HOST)\n"),
            (["-h", "", "-u", "kvm", "-i", key], 3, "ERROR: Hostname is missing.", "Lumikon: no host given (-h HOST)\n"),
            # An option in place of a value leaves the value out; it is never taken for one.
            (["-h", "-p", "22", "-u", "kvm", "-i", key], 3, "ERROR: Hostname is missing.",
             "Lumikon: no host given (-h HOST)\n"),
            (["-h", "127.0.0.1", "-i", "-u", "kvm"], 3, "ERROR: Value of -i is missing.",
             "Lumikon: no value given for -i (-u after it is an option)\n"),
            (["-h", "127.0.0.1", "-u", "kvm", "-i", key, "-kcert_template", "-p", "22"], 3,
             "ERROR: Value of -kcert_template is missing.",
             "Lumikon: no value given for -kcert_template (-p after it is an option)\n"),
            (["-h", "127.0.0.1", "-p", "70000", "-u", "kvm", "-i", key], 3, "ERROR: Invalid port 70000.",
             "Lumikon: invalid port 70000 (-p takes a number from 1 to 65535)\n"),
            # A value option as the last word has no value: no empty user, no empty key path.
            (["-h", "127.0.0.1", "-p", str(port), "-i", key, "-u"], 3, "ERROR: Value of -u is missing.",
             "Lumikon: no value given for -u (it is the last word)" + usage),
            (["-h", "127.0.0.1", "-p", str(port), "-u", "kvm", "-i"], 3, "ERROR: Value of -i is missing.",
             "Lumikon: no value given for -i (it is the last word)" + usage),
            (["-h", "127.0.0.1", "-p", str(port), "-u", "", "-i", key], 3, "ERROR: Value of -u is missing.",
             "Lumikon: no value given for -u (it is empty)" + usage),
            # Port texts a lenient number reader takes; none names a port to connect to.
            *[(["-h", "127.0.0.1", "-p", text, "-u", "kvm", "-i", key], 3, "ERROR: Invalid port %s." % text,
               "Lumikon: invalid port %s (-p takes a number from 1 to 65535)\n" % text)
              for text in ("0", "+%d" % port, "%d " % port)],
            (["-h", "127.0.0.1", "-u", "kvm", "-i", key, "-r", "127.0.0.1", "-rp", "+%d" % port], 3,
             "ERROR: Invalid port +%d." % port,
             "Lumikon: invalid port +%d (-rp takes a number from 1 to 65535)\n" % port),
            (["-h", "127.0.0.1", "-u", "kvm", "-i", missing], 2,
             "ERROR: KVMSSHKey does not exist in the path provided. Error code: 2",
             "Lumikon: the key file %s (-i) does not exist\n" % missing),
            (["-JSON", "https://portal/launch?base64JSON=e30="], 3, "JSON input provided Launching viewer for Vokt",
             "Lumikon: the launch argument (-JSON) names no host\n"),
            (["-h", "127.0.0.1", "-kcert"], 5, "Auth mode: Certificate",
             "Lumikon: certificate authentication of the viewer (-kcert, -kcert_template) is not available in this "
             "build"),
        ]
        for args, code, line, said in cases:
            with self.subTest(args=args):
                for old in glob.glob(os.path.join(self.work, "Lumikon_*.log")) + glob.glob(
                        os.path.join(self.work, "viewer.err")):
                    os.remove(old)
                viewer = self.start_viewer(*args, platform="offscreen")
                self.assertEqual(viewer.wait(timeout=20), code)
                self.assertIn(line, self.log())
                self.assertIn("INFO:  Norvex KVM Viewer logging started. $$<Lumikon><", self.log())
                # Qt may put a line of its own first.
                self.assertIn(said, self.stderr())
                self.assertEqual(self.stderr().count("Lumikon: "), 1, self.stderr())
        self.assertEqual(server.accepted, 0)

    def test_a_taken_log_name_turns_logging_off_and_says_so_once(self):
        # The log's name holds the start's second: links under every name the
        # next seconds can give, all to a file that must stay as it is.
        target = os.path.join(self.work, "victim")
        with open(target, "w") as f:
            f.write("unchanged\n")
        now = time.time()
        for second in range(-1, 30):
            name = time.strftime("Lumikon_%Y-%m-%d_%H-%M-%S.log", time.localtime(now + second))
            os.symlink(target, os.path.join(self.work, name))
        env = dict(os.environ, TMPDIR=self.work, HOME=self.work, QT_QPA_PLATFORM="offscreen")
        env.pop("VANTREL_DEBUG_OUTPUT", None)
        done = subprocess.run([LUMIKON, "-h", "127.0.0.1", "-p", "abc"], env=env, capture_output=True, text=True,
                              timeout=20)
        self.assertEqual(done.returncode, 3, done.stderr)
        self.assertEqual(done.stderr.count("logging is off"), 1, done.stderr)
        self.assertRegex(done.stderr, r"Lumikon: logging is off: the log file %s/Lumikon_[-_0-9]+\.log is not "
                                      r"written to: it is a symbolic link" % re.escape(self.work))
        with open(target) as f:
            self.assertEqual(f.read(), "unchanged\n")


if __name__ == "__main__":
    unittest.main()
