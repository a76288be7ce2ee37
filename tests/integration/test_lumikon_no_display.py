"""Lumikon started where no window can be shown (a console, a service, a
container): -version still answers on standard output and ends with 0, and a
session start says on standard error that there is no display and ends with a
code of its own instead of aborting, or of waiting for ever on a display
server that never answers."""
import base64
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import unittest

from test_redirection_start_failures import BARE_COMPOSITOR, no_vulkan_driver, qt_wayland_plugins
from vantrel_run import dumps_cores, quit_for_core, skip_unless_cores_land_in, with_core_dumps

STAGE = os.environ.get("VANTREL_STAGE", "")
LUMIKON = os.path.join(STAGE, "bin", "Lumikon")
VERSION = "4.0.0.397.a42327b"
SESSION = ["-h", "127.0.0.1", "-u", "kvm", "-i", "/nonexistent/key"]


def run_viewer(args, timeout=60, **display):
    with tempfile.TemporaryDirectory() as work:
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        env.update(TMPDIR=work, HOME=work, XDG_RUNTIME_DIR=work, **display)
        return subprocess.run([LUMIKON] + args, env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                              timeout=timeout)


@unittest.skipUnless(os.path.exists(LUMIKON), "Lumikon is not staged")
class LumikonWithoutDisplayTest(unittest.TestCase):
    def test_version_is_printed_and_ends_with_0(self):
        cases = [
            dict(name="no display at all", display={}),
            dict(name="unreachable X server", display={"DISPLAY": ":97"}),
            # A platform on which nobody could press a box's OK.
            dict(name="offscreen platform", display={"QT_QPA_PLATFORM": "offscreen"}),
            # A platform with no screen, where the box would abort the viewer.
            dict(name="linuxfb without a frame buffer", display={"QT_QPA_PLATFORM": "linuxfb:fb=/nonexistent/fb0"}),
        ]
        for case in cases:
            with self.subTest(case["name"]):
                result = run_viewer(["-version"], **case["display"])
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertIn(VERSION, result.stdout)

    def test_version_with_standard_output_closed_goes_into_no_file(self):
        # The viewer's log is the first file it opens: with standard output
        # closed at start it would take fd 1 and receive the version line.
        with tempfile.TemporaryDirectory() as work:
            env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
            env.update(TMPDIR=work, HOME=work, XDG_RUNTIME_DIR=work, QT_QPA_PLATFORM="offscreen")
            result = subprocess.run(["sh", "-c", 'exec "$0" -version 1>&-', LUMIKON], env=env,
                                    stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=60)
            self.assertEqual(result.returncode, 0, result.stderr)
            logs = [os.path.join(work, name) for name in os.listdir(work) if name.endswith(".log")]
            self.assertEqual(len(logs), 1, os.listdir(work))
            with open(logs[0]) as f:
                log = f.read()
            self.assertIn("Version: " + VERSION, log)
            self.assertNotIn("Lumikon " + VERSION, log)

    def test_a_session_without_display_is_refused_with_a_message(self):
        cases = [
            dict(name="no display at all", display={}),
            dict(name="X platform without DISPLAY", display={"QT_QPA_PLATFORM": "xcb"}),
            dict(name="Wayland platform without WAYLAND_DISPLAY", display={"QT_QPA_PLATFORM": "wayland"}),
            dict(name="unreachable X server", display={"DISPLAY": ":97"}),
        ]
        for case in cases:
            with self.subTest(case["name"]):
                result = run_viewer(SESSION, **case["display"])
                # 1, the code vantrel and the viewer's README give "no display".
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertNotEqual(result.returncode, 128 + signal.SIGABRT, result.stderr)
                self.assertIn("no display", result.stderr.lower())

    def test_a_platform_that_makes_no_window_is_refused_before_a_window(self):
        """Qt makes the application on linuxfb without a frame buffer and
        aborts at the first window ("no screens available"); vkkhrdisplay
        with a Vulkan driver makes Vulkan windows only and shows a widget
        nothing; Qt's Wayland plugin on a compositor that offers nothing
        makes a stand-in screen and crashes at the first window. A session
        and a check run are refused with the reason; -version gives its line
        and 0, with no box."""
        with tempfile.TemporaryDirectory() as work:
            compositor = subprocess.Popen([sys.executable, BARE_COMPOSITOR, os.path.join(work, "wayland-bare")],
                                          stdout=subprocess.PIPE, text=True)
            self.addCleanup(compositor.stdout.close)
            self.addCleanup(compositor.wait)
            self.addCleanup(compositor.kill)
            self.assertEqual(compositor.stdout.readline().strip(), "listening")
            platforms = [
                ("linuxfb without a frame buffer", {"QT_QPA_PLATFORM": "linuxfb:fb=/nonexistent/fb0"},
                 "its platform plugin opens no screen (QT_QPA_PLATFORM linuxfb).", None),
                ("vkkhrdisplay, a Vulkan driver", {"QT_QPA_PLATFORM": "vkkhrdisplay"},
                 "its platform plugin makes no window the viewer can show (QT_QPA_PLATFORM vkkhrdisplay): "
                 "vkkhrdisplay platform plugin only supports QWindow with surfaceType == VulkanSurface.",
                 "no Vulkan driver is installed" if no_vulkan_driver() is None else None),
                ("Wayland, a compositor that offers nothing",
                 {"QT_QPA_PLATFORM": "wayland", "WAYLAND_DISPLAY": os.path.join(work, "wayland-bare")},
                 "its platform plugin crashed making a window (QT_QPA_PLATFORM wayland): signal 11",
                 None if qt_wayland_plugins() else "Qt's Wayland plugin is not installed"),
            ]
            for platform, display, reason, skip in platforms:
                for name, args in (("session", SESSION), ("check run", ["-check"] + SESSION),
                                   ("version", ["-version"])):
                    with self.subTest(platform=platform, start=name):
                        if skip:
                            self.skipTest(skip)
                        result = run_viewer(args, **display)
                        if name == "version":
                            self.assertEqual(result.returncode, 0, result.stderr)
                            self.assertIn(VERSION, result.stdout)
                            continue
                        self.assertEqual(result.returncode, 1, result.stderr)
                        self.assertIn("Lumikon: no display to show the viewer on: " + reason, result.stderr)


class SilentServer:
    """A display server that takes every connection and never answers: a
    loopback X display (TCP port 6000 + N, N from a range the other tests'
    displays do not reach), or with `wayland` a Wayland socket at that path."""

    def __init__(self, wayland=None):
        self.listener, self.number = None, None
        if wayland:
            self.listener = socket.socket(socket.AF_UNIX)
            self.listener.bind(wayland)
            self.listener.listen(8)
        for number in range(440, 540) if not wayland else ():
            try:
                self.listener = socket.create_server(("127.0.0.1", 6000 + number))
            except OSError:
                continue
            self.number = number
            break
        if self.listener is None:
            raise RuntimeError("no free X display port in 6440-6539")
        self.listener.settimeout(0.1)
        self.held, self.stopped = [], threading.Event()
        self.thread = threading.Thread(target=self._take)
        self.thread.start()

    def _take(self):
        while not self.stopped.is_set():
            try:
                self.held.append(self.listener.accept()[0])
            except socket.timeout:
                continue

    def close(self):
        self.stopped.set()
        self.thread.join()
        for connection in self.held:
            connection.close()
        self.listener.close()


@unittest.skipUnless(os.path.exists(LUMIKON), "Lumikon is not staged")
class LumikonWithSilentDisplayTest(unittest.TestCase):
    def test_a_display_server_that_never_answers_ends_the_start_with_its_reason(self):
        """A session and a check run end with 1 and the reason; -version has
        its line out before it reaches for the display, and its box's wait
        ends the same way, with 0."""
        work = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, work)
        x = SilentServer()
        self.addCleanup(x.close)
        wayland = SilentServer(wayland=os.path.join(work, "wayland-mute"))
        self.addCleanup(wayland.close)
        display = "127.0.0.1:%d" % x.number
        socket_path = wayland.listener.getsockname()
        servers = [("X", x, {"DISPLAY": display}, "DISPLAY " + display, None),
                   ("Wayland", wayland, {"QT_QPA_PLATFORM": "wayland", "WAYLAND_DISPLAY": socket_path},
                    "QT_QPA_PLATFORM wayland, WAYLAND_DISPLAY " + socket_path,
                    None if qt_wayland_plugins() else "Qt's Wayland plugin is not installed")]
        late = "the display server did not answer within 9 seconds (%s)"
        # One line, the usual no-display text and the reason after it.
        no_display = "Lumikon: no display to show the viewer on (set DISPLAY or WAYLAND_DISPLAY to a running " \
                     "display server): " + late + ".\n"
        for kind, server, env, names, skip in servers:
            for start, args, code, said in (("session", SESSION, 1, no_display),
                                            ("check run", ["-check"] + SESSION, 1,
                                             "Lumikon: no display to show the viewer on: " + late),
                                            ("version", ["-version"], 0, no_display)):
                with self.subTest(server=kind, start=start):
                    if skip:
                        self.skipTest(skip)
                    held = len(server.held)
                    # The display's wait (9 s) and a margin for a slow start; a
                    # start that waits for ever runs out of it.
                    result = run_viewer(args, timeout=45, **env)
                    self.assertGreater(len(server.held), held, "the viewer never connected to the display")
                    self.assertEqual(result.returncode, code, result.stderr)
                    self.assertIn(said % names, result.stderr)
                    if start == "version":
                        self.assertIn(VERSION, result.stdout)


def command_words(pid):
    """The words after the program's name in /proc/PID/cmdline."""
    with open("/proc/%d/cmdline" % pid, "rb") as f:
        return [word.decode() for word in f.read().split(b"\0")[1:-1]]


@unittest.skipUnless(os.path.exists(LUMIKON), "Lumikon is not staged")
class LumikonSecretsBeforeTheDisplayTest(unittest.TestCase):
    """A secret is guarded from the viewer's first instruction: while it still waits for a display that never
    answers, /proc/PID/cmdline shows the launch text's length only, and Ctrl+\\ with core dumps on leaves no
    core (the process is marked not dumpable)."""

    def setUp(self):
        self.server = SilentServer()
        self.addCleanup(self.server.close)

    def words_and_core_while_waiting(self, args, folder):
        """The words after the program's name in /proc/PID/cmdline once the viewer reached the display, and the
        names in `folder` (its working folder) after it got SIGQUIT there."""
        held = len(self.server.held)
        with tempfile.TemporaryDirectory() as work:
            env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
            env.update(TMPDIR=work, HOME=work, XDG_RUNTIME_DIR=work, DISPLAY="127.0.0.1:%d" % self.server.number)
            viewer = subprocess.Popen([LUMIKON] + args, env=with_core_dumps(env), cwd=folder,
                                      stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL, preexec_fn=dumps_cores)
            words = quit_for_core(self, viewer, lambda: len(self.server.held) > held, 30,
                                  "the viewer never reached the display", look=lambda: command_words(viewer.pid))
        return words, os.listdir(folder)

    def test_the_viewer_is_marked_and_its_command_line_holds_no_secret(self):
        launch = "vokt://launch?base64JSON=" + base64.b64encode(json.dumps(
            {"viewerName": "Lumikon", "remoteHost": "10.9.8.7", "password": "Json-Pass-7781",
             "web": {"server": "https://127.0.0.1:9", "jwtToken": "Token-4417"}}).encode()).decode()
        hidden = "x" * len(launch)
        rows = (("-JSON", ["-JSON", launch], ["-JSON", hidden]),
                ("-JSON=", ["--JSON=" + launch, "-encodings", "raw"], ["--JSON=" + hidden, "-encodings", "raw"]),
                # The key is read once the session starts: the run is marked before it.
                ("-i KEY", SESSION, SESSION))
        with tempfile.TemporaryDirectory() as tmp:
            skip_unless_cores_land_in(self, tmp)
            for name, args, shown in rows:
                with self.subTest(name):
                    folder = tempfile.mkdtemp(dir=tmp)
                    words, cores = self.words_and_core_while_waiting(args, folder)
                    self.assertEqual(words, shown)
                    self.assertEqual(cores, [])


if __name__ == "__main__":
    unittest.main()
