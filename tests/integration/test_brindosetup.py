"""BrindoSetup as a caller starts it, from an installation of its own (a copy
of the staged program in bin/, the settings in config/): recording stand-ins
in place of the outside viewers (scripts that write their arguments and the
hand-over block named in their environment), the password served on a FIFO,
and once the real TigerVNC viewer, through the tvnviewer adapter, against
Xvnc under Xvfb."""
import ctypes
import ctypes.util
import json
import os
import shutil
import signal
import socket
import subprocess
import tempfile
import threading
import time
import unittest

import private_network
import xdisplay
from handover_signals import ENDS_WITH_0, IGNORES_SIGNALS, NOTES_TERM, interrupt_handover, write_standin
from lumikon_run import wait_until
from test_relay_certs import closed_port
from vantrel_run import dumps_cores, quit_for_core, skip_unless_cores_land_in, with_core_dumps

STAGE = os.environ.get("VANTREL_STAGE", "")
BRINDOSETUP = os.path.join(STAGE, "bin", "BrindoSetup")
ADAPTER = os.path.join(STAGE, "bin", "tvnviewer")
CHECKING = "\r\nchecking for password..."

RECORDER = """#!/bin/sh
for a in "$@"; do printf '%s\\n' "$a"; done > "$0.record"
printf 'block=%s\\n' "$VANTREL_HANDOVER_BLOCK" >> "$0.record"
[ -n "$VANTREL_HANDOVER_BLOCK" ] && cat "/dev/shm$VANTREL_HANDOVER_BLOCK" >> "$0.record"
exit 0
"""


class PasswordPeer:
    """The program outside the system that serves the password: it connects
    to the FIFO once BrindoSetup reads it, sends the bytes and goes."""

    def __init__(self, path, data):
        os.mkfifo(path, 0o600)
        self.stop = threading.Event()
        self.thread = threading.Thread(target=self._serve, args=(path, data), daemon=True)
        self.thread.start()

    def _serve(self, path, data):
        while not self.stop.is_set():
            try:
                fd = os.open(path, os.O_WRONLY | os.O_NONBLOCK)
            except OSError:  # no reader yet
                time.sleep(0.005)
                continue
            os.write(fd, data)
            os.close(fd)
            return

    def close(self):
        self.stop.set()
        self.thread.join(5)


class Installation:
    """bin/BrindoSetup with the given viewers beside it, config/ beside bin/."""

    def __init__(self, test):
        self.root = os.path.realpath(tempfile.mkdtemp(prefix="brindosetup-"))
        test.addCleanup(shutil.rmtree, self.root, True)
        self.bin = os.path.join(self.root, "bin")
        os.makedirs(self.bin)
        os.makedirs(os.path.join(self.root, "config"))
        shutil.copy(BRINDOSETUP, self.bin)
        self.fifo = os.path.join(self.root, "pipe")

    def recorder(self, relative):
        path = os.path.join(self.bin, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(RECORDER)
        os.chmod(path, 0o700)
        return path

    def settings(self, values):
        with open(os.path.join(self.root, "config", "outsideViewers.json"), "w") as f:
            json.dump(values, f)

    def record(self, program):
        """(arguments, block name, block text), or None when it never ran."""
        try:
            with open(program + ".record", "rb") as f:
                data = f.read()
        except FileNotFoundError:
            return None
        head, _, block = data.partition(b"block=")
        name, _, content = block.partition(b"\n")
        return ([a.decode() for a in head.splitlines()], name.decode(),
                content.split(b"\0")[0].decode(), len(content))

    def environment(self, extra=None):
        env = dict(os.environ, VANTREL_PASSWORD_PIPE=self.fifo)
        env.update(extra or {})
        return env

    def run(self, *args, extra=None, drop=()):
        # Bytes: the texts' "\r\n" must reach the test as printed.
        env = self.environment(extra)
        for name in drop:
            env.pop(name, None)
        done = subprocess.run([os.path.join(self.bin, "BrindoSetup"), *args], capture_output=True,
                              env=env, timeout=30)
        done.stdout, done.stderr = done.stdout.decode(), done.stderr.decode()
        return done


@unittest.skipUnless(os.path.exists(BRINDOSETUP), "BrindoSetup is not built")
class BrindoSetupTest(unittest.TestCase):
    def test_one_argument_hands_the_text_to_brindo_beside_the_program(self):
        install = Installation(self)
        brindo = install.recorder("Brindo")
        done = install.run("host=10.1.2.3;port=5900")
        self.assertEqual(done.returncode, 0)
        self.assertEqual(done.stdout, "")
        arguments, block, text, size = install.record(brindo)
        self.assertEqual((arguments, text, size), ([], "host=10.1.2.3;port=5900", 256))
        self.assertFalse(os.path.exists("/dev/shm" + block), "the block outlived Brindo")

    def test_host_and_port_take_the_password_from_the_fifo_to_the_configured_tvn_viewer(self):
        install = Installation(self)
        viewer = install.recorder("viewers/vnc")
        install.settings({"tvnViewer": "viewers/vnc"})
        peer = PasswordPeer(install.fifo, b"p" * 100 + b"\0")
        self.addCleanup(peer.close)
        program = os.path.join(install.bin, "BrindoSetup")
        done = install.run("127.0.0.1", "5900")
        self.assertEqual(done.returncode, 0)
        self.assertEqual(done.stdout,
                         "Application executable: %s\nIPAddress: 127.0.0.1, AvailablePort: 5900" % program
                         + CHECKING + "\r\n\r\nPassword Retrieved!!\n"
                         "Create message server successful.\n"
                         "Launching application: %s\n"
                         "With arguments:  -host=127.0.0.1 -port=5900\n"
                         "Delete message server successful.\n" % viewer)
        arguments, block, text, _ = install.record(viewer)
        self.assertEqual(arguments, ["-host=127.0.0.1", "-port=5900"])
        self.assertEqual(text, "p" * 63)
        self.assertFalse(os.path.exists("/dev/shm" + block))

    def test_wrong_counts_and_a_missing_viewer_fail_and_start_nothing(self):
        install = Installation(self)
        brindo = install.recorder("Brindo")
        for args, count in (((), 1), (("a", "b", "c"), 4)):
            done = install.run(*args)
            self.assertEqual(done.returncode, 3)
            self.assertEqual(done.stdout.splitlines()[:3],
                             ["Invalid argument count: %d" % count,
                              "Usage: BrindoSetup CONNECTION_TEXT   starts Brindo with the connection text",
                              "       BrindoSetup HOST PORT         starts the TVN viewer on HOST and PORT with the "
                              "password from the FIFO"])
        self.assertIsNone(install.record(brindo))

        # The viewer that could not be started is named, with the system's reason.
        os.remove(brindo)
        done = install.run("host=10.1.2.3")
        self.assertEqual(done.returncode, 4)
        self.assertEqual(done.stdout, "ShellExecuteEx Failed! (2): %s could not be started: No such file or "
                                      "directory\n" % brindo)
        peer = PasswordPeer(install.fifo, b"secret")
        self.addCleanup(peer.close)
        done = install.run("127.0.0.1", "5900")
        self.assertEqual(done.returncode, 4)
        self.assertTrue(done.stdout.endswith("\r\n\r\nPassword Retrieved!!\nCreate message server successful.\n"
                                             "TVN Viewer launch failed!!! with error 2: %s could not be started: "
                                             "No such file or directory\n" % os.path.join(install.bin, "tvnviewer")),
                        done.stdout)
        self.assertNotIn("secret", done.stdout + done.stderr)

    def test_a_viewer_that_fails_fails_the_launcher_which_says_how_it_ended(self):
        install = Installation(self)
        brindo = install.recorder("Brindo")
        viewer = install.recorder("tvnviewer")
        cases = [("exit code 1", "exit 1\n", "ended with exit code 1"),
                 ("killed by a signal", "kill -KILL $$\n", "was killed by signal 9 (SIGKILL)")]
        for name, body, said in cases:
            with self.subTest(name):
                for program in (brindo, viewer):
                    with open(program, "w") as f:
                        f.write("#!/bin/sh\n" + body)
                done = install.run("host=10.1.2.3")
                self.assertEqual(done.returncode, 5, done.stdout + done.stderr)
                self.assertEqual(done.stderr, "Error: the viewer %s %s\n" % (brindo, said))
                peer = PasswordPeer(install.fifo, b"secret")
                try:
                    done = install.run("127.0.0.1", "5900")
                finally:
                    peer.close()
                    os.remove(install.fifo)
                self.assertEqual(done.returncode, 5, done.stdout + done.stderr)
                self.assertEqual(done.stderr, "Error: the viewer %s %s\n" % (viewer, said))
                self.assertTrue(done.stdout.endswith("Delete message server successful.\n"), done.stdout)

    @unittest.skipUnless(os.path.exists(ADAPTER) and shutil.which("xtigervncviewer"),
                         "needs tvnviewer and xtigervncviewer (tigervnc-viewer)")
    def test_the_real_viewer_without_a_display_fails_the_launcher(self):
        install = Installation(self)
        shutil.copy(ADAPTER, install.bin)
        peer = PasswordPeer(install.fifo, b"secret")
        self.addCleanup(peer.close)
        done = install.run("127.0.0.1", str(closed_port(self)), drop=("DISPLAY", "WAYLAND_DISPLAY"))
        self.assertEqual(done.returncode, 5, done.stdout + done.stderr)
        self.assertIn("Error: the viewer %s ended with exit code " % os.path.join(install.bin, "tvnviewer"),
                      done.stderr)
        self.assertNotIn("secret", done.stdout + done.stderr)

    def test_the_connection_text_leaves_the_command_line_while_brindo_runs(self):
        install = Installation(self)
        brindo = install.recorder("Brindo")
        # Brindo that stays until the test has looked: BrindoSetup waits for it.
        with open(brindo, "w") as f:
            f.write('#!/bin/sh\ntouch "$0.started"\nwhile [ ! -e "$0.release" ]; do sleep 0.05; done\n')
        text = "host=127.0.0.1;password=Tv+Pw/Pipe%5z"
        setup = subprocess.Popen([os.path.join(install.bin, "BrindoSetup"), text], stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, env=install.environment())
        self.addCleanup(lambda: setup.poll() is None and setup.kill())
        self.assertTrue(wait_until(lambda: os.path.exists(brindo + ".started"), 20), "Brindo did not start")
        with open("/proc/%d/cmdline" % setup.pid, "rb") as f:
            shown = f.read()
        open(brindo + ".release", "w").close()
        setup.communicate(timeout=20)
        self.assertEqual(setup.returncode, 0)
        self.assertNotIn(b"Pipe", shown)
        self.assertEqual(shown, os.path.join(install.bin, "BrindoSetup").encode() + b"\0" + b"x" * len(text) + b"\0")

    def test_every_run_is_marked_not_dumpable_while_it_waits(self):
        # Ctrl+\ with core dumps on leaves no core: while Brindo runs with the connection text's block, and
        # while the password has not come through the FIFO yet.
        install = Installation(self)
        brindo = install.recorder("Brindo")
        with open(brindo, "w") as f:
            f.write('#!/bin/sh\nprintf %s "$VANTREL_HANDOVER_BLOCK" > "$0.started"\n'
                    'while [ ! -e "$0.release" ]; do sleep 0.05; done\n')
        program = os.path.join(install.bin, "BrindoSetup")

        def brindo_runs(_):
            return os.path.exists(brindo + ".started")

        def password_awaited(out):
            with open(out) as f:
                return "checking for password..." in f.read()

        rows = (("connection text", ["host=127.0.0.1;password=Tv+Pw/Pipe%5z"], brindo_runs),
                ("host and port", ["127.0.0.1", "5900"], password_awaited))
        with tempfile.TemporaryDirectory() as tmp:
            skip_unless_cores_land_in(self, tmp)
            for name, args, waiting in rows:
                with self.subTest(name):
                    folder = tempfile.mkdtemp(dir=tmp)
                    out = os.path.join(tmp, name + ".out")
                    with open(out, "w") as stdout:
                        setup = subprocess.Popen([program, *args], stdout=stdout, stderr=subprocess.DEVNULL,
                                                 cwd=folder, env=with_core_dumps(install.environment()),
                                                 preexec_fn=dumps_cores)
                    try:
                        quit_for_core(self, setup, lambda: waiting(out), 20, name)
                    finally:
                        block = None
                        if brindo_runs(out):
                            with open(brindo + ".started") as f:
                                block = "/dev/shm" + f.read()
                            os.remove(brindo + ".started")
                            open(brindo + ".release", "w").close()
                    self.assertEqual(os.listdir(folder), [])
                    # The signal that ended it removed the block that holds the connection text.
                    self.assertFalse(block and os.path.exists(block), block)

    @unittest.skipUnless(os.path.exists(ADAPTER), "tvnviewer is not built")
    def test_a_signal_while_the_viewer_runs_ends_it_and_removes_the_block(self):
        # Ctrl+C reaches the whole group; a kill, or the hang-up of a closed
        # terminal, may reach BrindoSetup alone, which then ends the viewer
        # itself. The TVN path runs the installed adapter, which becomes the
        # TigerVNC viewer (a stand-in on the PATH); one that ignores SIGTERM
        # is ended by the SIGKILL after the bound.
        install = Installation(self)
        shutil.copy(ADAPTER, install.bin)
        path = os.path.join(install.root, "path")
        brindo = os.path.join(install.bin, "Brindo")
        tiger = os.path.join(path, "xtigervncviewer")
        env = install.environment({"PATH": path + os.pathsep + os.environ.get("PATH", "")})
        setup = os.path.join(install.bin, "BrindoSetup")
        brindo_run = (brindo, [setup, "host=10.1.2.3;password=pw"])
        tiger_run = (tiger, [setup, "127.0.0.1", "5900"])
        rows = [(*run, ENDS_WITH_0, sig, group, None) for run in (brindo_run, tiger_run) for sig, group in self.SIGNALS]
        rows += [(*tiger_run, IGNORES_SIGNALS, signal.SIGTERM, False, None),
                 (*tiger_run, IGNORES_SIGNALS, signal.SIGINT, True, None)]
        # A second signal while BrindoSetup waits for a viewer that ignores
        # SIGTERM: a terminal's double Ctrl+C, Ctrl+C then a kill.
        rows += [(*tiger_run, NOTES_TERM, signal.SIGINT, True, (signal.SIGINT, True)),
                 (*brindo_run, NOTES_TERM, signal.SIGINT, True, (signal.SIGTERM, False))]
        for viewer, command, standin, sig, group, second in rows:
            with self.subTest(os.path.basename(viewer), ignores=standin is not ENDS_WITH_0,
                              signal=signal.Signals(sig).name, group=group,
                              second=second and signal.Signals(second[0]).name):
                write_standin(viewer, standin)
                # The TVN path reads its password from the FIFO first.
                peer = PasswordPeer(install.fifo, b"secret\0") if viewer == tiger else None
                try:
                    interrupt_handover(self, command, env, viewer, sig, group, b"secret", second)
                finally:
                    if peer is not None:
                        peer.close()
                        os.remove(install.fifo)

    SIGNALS = ((signal.SIGTERM, False), (signal.SIGHUP, False), (signal.SIGINT, True))

    # TigerVNC's viewer takes "-name" and "name=value" words as its settings
    # ("via" runs a gateway command), and neither it nor the TVN viewer knows "--".
    HOSTILE = (("-via", "5900", "Rejected host: not a host name or address\n"),
               ("via=evil", "5900", "Rejected host: not a host name or address\n"),
               ("127.0.0.1", "5900 -x", "Rejected port: not a number from 1 to 65535\n"),
               ("127.0.0.1", "1;id", "Rejected port: not a number from 1 to 65535\n"),
               ("127.0.0.1", "70000", "Rejected port: not a number from 1 to 65535\n"),
               # Shown escaped: no line of its own.
               ("10.1.2.3\nIPAddress: 10.6.6.6", "5900", "Rejected host: not a host name or address\n"))

    def test_a_host_or_port_that_is_not_one_is_refused_before_the_password_and_nothing_starts(self):
        install = Installation(self)
        viewer = install.recorder("tvnviewer")
        program = os.path.join(install.bin, "BrindoSetup")
        for host, port, line in self.HOSTILE:
            with self.subTest(host=host, port=port):
                done = install.run(host, port)
                self.assertEqual(done.returncode, 2)
                # One message a line.
                self.assertEqual(done.stdout, "Application executable: %s\nIPAddress: %s, AvailablePort: %s\n%s"
                                 % (program, host.replace("\n", "\\x0a"), port, line))
        self.assertIsNone(install.record(viewer))

    @unittest.skipUnless(os.path.exists(ADAPTER), "tvnviewer is not built")
    def test_the_adapter_hands_only_a_host_and_a_port_to_the_tigervnc_viewer(self):
        install = Installation(self)
        viewer = install.recorder("path/xtigervncviewer")
        env = dict(os.environ, PATH=os.path.dirname(viewer) + os.pathsep + os.environ.get("PATH", ""))
        for host, port, _ in self.HOSTILE:
            with self.subTest(host=host, port=port):
                done = subprocess.run([ADAPTER, "-host=" + host, "-port=" + port], capture_output=True, text=True,
                                      env=env, timeout=30)
                self.assertEqual(done.returncode, 2, done.stderr)
                self.assertIn("tvnviewer: refused", done.stderr)
        self.assertIsNone(install.record(viewer))
        # TigerVNC's viewer reads an IPv6 address's colons as the port's
        # separator unless the address is in brackets.
        for host, server in (("127.0.0.1", "127.0.0.1::5901"), ("kvm-01.example", "kvm-01.example::5901"),
                             ("::1", "[::1]::5901"), ("fd00::2", "[fd00::2]::5901")):
            with self.subTest(host=host):
                done = subprocess.run([ADAPTER, "-host=" + host, "-port=5901"], env=env, timeout=30)
                self.assertEqual(done.returncode, 0)
                self.assertEqual(install.record(viewer)[0], [server])

    @unittest.skipUnless(os.path.exists(ADAPTER) and shutil.which("xtigervncviewer"),
                         "needs tvnviewer and xtigervncviewer (tigervnc-viewer)")
    @unittest.skipUnless(xdisplay.AVAILABLE, "Xvfb or the X libraries are missing")
    def test_the_real_viewer_connects_to_an_ipv6_address(self):
        try:
            listener = socket.socket(socket.AF_INET6)
            listener.bind(("::1", 0))
        except OSError as error:
            self.skipTest("no IPv6 loopback here: %s" % error)
        self.addCleanup(listener.close)
        listener.listen(1)
        listener.settimeout(20)
        screen = xdisplay.XvfbDisplay(320, 240)
        self.addCleanup(screen.close)
        port = listener.getsockname()[1]
        viewer = subprocess.Popen([ADAPTER, "-host=::1", "-port=%d" % port], stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL, env=dict(os.environ, DISPLAY=screen.name))

        def end_viewer():
            viewer.kill()
            viewer.wait(10)
        self.addCleanup(end_viewer)
        try:
            connection, peer = listener.accept()
        except socket.timeout:
            self.fail("the viewer did not connect to [::1]:%d" % port)
        connection.close()
        self.assertEqual(peer[0], "::1")


def free_port():
    """A port free a moment ago, for a peer told its port before it binds it: only in the test's own network
    (private_network), where nothing else takes the port meanwhile."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class XvncDesktop:
    """Xvnc on a free display and port, asking for a VNC password, its root
    window painted one known colour by a client that stays connected."""
    COLOUR = (0x20, 0xC0, 0x40)

    def __init__(self, folder, password):
        self.port = free_port()
        secret = subprocess.run(["vncpasswd", "-f"], input=password + b"\n", capture_output=True, check=True).stdout
        passwd = os.path.join(folder, "xvnc.passwd")
        with open(os.open(passwd, os.O_WRONLY | os.O_CREAT, 0o600), "wb") as f:
            f.write(secret)
        try:
            self.server, number = xdisplay.start_server(
                lambda number: ["Xvnc", ":%d" % number, "-rfbport", str(self.port), "-rfbauth", passwd,
                                "-SecurityTypes", "VncAuth", "-localhost", "-nolisten", "tcp", "-geometry", "200x150",
                                "-depth", "24", "-desktop", "handover-desktop"])
        except RuntimeError as error:
            raise unittest.SkipTest("Xvnc did not start here: %s" % error)
        x = ctypes.CDLL(ctypes.util.find_library("X11"))
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XSetWindowBackground.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong]
        x.XClearWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x = x
        self.display = wait_until(lambda: x.XOpenDisplay((":%d" % number).encode()), 10)
        if not self.display:
            self.close()
            raise unittest.SkipTest("Xvnc's display did not open")
        root = x.XDefaultRootWindow(self.display)
        r, g, b = self.COLOUR
        x.XSetWindowBackground(self.display, root, (r << 16) | (g << 8) | b)
        x.XClearWindow(self.display, root)
        x.XSync(self.display, 0)

    def close(self):
        if getattr(self, "display", None):
            self.x.XCloseDisplay(self.display)
            self.display = None
        self.server.terminate()
        self.server.wait(10)


@unittest.skipUnless(os.path.exists(BRINDOSETUP) and os.path.exists(ADAPTER), "BrindoSetup is not built")
@unittest.skipUnless(xdisplay.AVAILABLE, "Xvfb or the X libraries are missing")
@unittest.skipUnless(shutil.which("Xvnc") and shutil.which("vncpasswd") and shutil.which("xtigervncviewer"),
                     "needs Xvnc, vncpasswd and xtigervncviewer (tigervnc-standalone-server, tigervnc-tools, "
                     "tigervnc-viewer)")
class TigerVncViewerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # Xvnc binds the port the test found free.
        private_network.enter_or_skip()

    def test_the_real_viewer_connects_with_the_password_from_the_fifo_and_shows_the_desktop(self):
        install = Installation(self)
        shutil.copy(ADAPTER, install.bin)
        desktop = XvncDesktop(install.root, b"tiger-pw")
        self.addCleanup(desktop.close)
        screen = xdisplay.XvfbDisplay(640, 480)
        self.addCleanup(screen.close)
        peer = PasswordPeer(install.fifo, b"tiger-pw\0")
        self.addCleanup(peer.close)

        setup = subprocess.Popen([os.path.join(install.bin, "BrindoSetup"), "127.0.0.1", str(desktop.port)],
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                 env=install.environment({"DISPLAY": screen.name}), start_new_session=True)

        def end_session():
            if setup.poll() is None:
                os.killpg(setup.pid, signal.SIGKILL)
                setup.wait(10)
        self.addCleanup(end_session)

        window = screen.find("handover-desktop", seconds=15)
        self.assertIsNotNone(window, "the viewer showed no window")

        def shows_desktop():
            x, y, width, height = screen.geometry(window)
            centre = screen.pixels(x + width // 2, y + height // 2, 1, 1)[0][0]
            return all(abs(a - b) <= 8 for a, b in zip(centre, XvncDesktop.COLOUR))
        self.assertTrue(wait_until(shows_desktop, 15), "the window does not show the Xvnc desktop")

        # The window's close ends the viewer, the adapter and then BrindoSetup.
        screen.request_close(window)
        try:
            out, err = (text.decode() for text in setup.communicate(timeout=10))
        except subprocess.TimeoutExpired:
            self.fail("the viewer did not end when its window was closed")
        self.assertEqual(setup.returncode, 0)
        self.assertIn("\r\n\r\nPassword Retrieved!!\n", out)
        self.assertTrue(out.endswith("Delete message server successful.\n"), out)
        self.assertNotIn("tiger-pw", out + err)


if __name__ == "__main__":
    unittest.main()
