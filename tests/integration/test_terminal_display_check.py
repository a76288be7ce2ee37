"""The terminal program's display check takes the verdict of the program's
own display library (Debian's PuTTY links GTK 3; Qt's Gui for a Qt program),
asked in a child process that may be silent 9 seconds (a display behind a
slow link that keeps answering is waited for), before any change: where the
program run alone ends with 1 or
hangs without a window (an authority entry of the family Xlib does not look
for at a loopback address other than 127.0.0.1, an empty XAUTHORITY,
/dev/zero or a FIFO as the authority file, a GDK_BACKEND with no display of
its kind or unknown to GTK, a compositor with no shell, a silent or full
Wayland socket beside a working X display, a screen the server lacks,
garbage for a set-up) the start is refused and the simulator's log shows no
change; where PuTTY opens its window the start goes on. A set-id PuTTY is
refused whatever its display (its GTK refuses to initialise set-id), and
has no planted library loaded by the check, its trial start made or not.
A Qt program whose platform plugin comes up with no screen is refused too.
A signal ends the check's wait at once, before its refusal, and the check's
helper ends with vantrel, SIGKILL included."""
import ctypes.util
import os
import platform
import re
import shutil
import signal
import socket
import subprocess
import sys
import unittest

import usbr_peers
from shares import share
from lumikon_run import LUMIKON
from usbr_peers import login_options
from vantrel_run import default_signals
from test_redirection_start_failures import (BARE_COMPOSITOR, COOKIE, PUTTY, TerminalStartTable, late_library,
                                             no_vulkan_driver, opens_none, qt_wayland_plugins, running_with, wait_for,
                                             x_authority, x_authority_entry)

# Peers run in the namespace, each announcing "listening" once it is there and
# "accepted" for each connection it takes:
#   x-silent PORT      an X server on 127.0.0.1:PORT that never answers
#   x-garbage PORT     one that answers Success followed by 262,140 bytes of garbage
#   wayland MODE PATH  a Wayland socket: "close" hangs up at once, "mute" never
#                      answers, "full" has its queue filled and never accepts
#   wayland-real PATH  a compositor of libwayland-server with nothing but the
#                      core protocol (it answers wl_display.sync)
#   x-slow PORT TO MS  a link to the X server at 127.0.0.1:TO that holds each of
#                      its answers MS milliseconds, as a display far away does
DISPLAY_PEER = r"""
import ctypes, ctypes.util, os, queue, random, socket, struct, sys, threading, time
kind, where = sys.argv[1], sys.argv[2]
held = []
def announce(text):
    print(text, flush=True)
def forward(source, target):
    # A client killed with answers still unread resets its connection: the X
    # server must see its end all the same, or the client's window outlives it.
    try:
        while data := source.recv(65536):
            target.sendall(data)
    except OSError:
        pass
    try:
        target.shutdown(socket.SHUT_WR)
    except OSError:
        pass
def hold(source, target, delay):
    due = queue.Queue()
    def deliver():
        try:
            while (item := due.get()) is not None:
                time.sleep(max(0, item[0] - time.monotonic()))
                target.sendall(item[1])
            target.shutdown(socket.SHUT_WR)
        except OSError:
            pass
    threading.Thread(target=deliver, daemon=True).start()
    try:
        while data := source.recv(65536):
            due.put((time.monotonic() + delay, data))
    except OSError:
        pass
    due.put(None)
if kind == "x-slow":
    server = socket.create_server(("127.0.0.1", int(where)))
    announce("listening")
    while True:
        client = server.accept()[0]
        display = socket.create_connection(("127.0.0.1", int(sys.argv[3])))
        held.extend((client, display))
        announce("accepted")
        threading.Thread(target=forward, args=(client, display), daemon=True).start()
        threading.Thread(target=hold, args=(display, client, int(sys.argv[4]) / 1000), daemon=True).start()
if kind == "wayland-real":
    library = ctypes.CDLL(ctypes.util.find_library("wayland-server"))
    library.wl_display_create.restype = ctypes.c_void_p
    library.wl_display_add_socket.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
    library.wl_display_run.argtypes = [ctypes.c_void_p]
    display = library.wl_display_create()
    if library.wl_display_add_socket(display, where.encode()) != 0:
        sys.exit("no socket")
    announce("listening")
    library.wl_display_run(display)
    sys.exit(0)
if kind.startswith("x-"):
    server = socket.create_server(("127.0.0.1", int(where)))
else:
    server = socket.socket(socket.AF_UNIX)
    server.bind(where)
    server.listen(0 if sys.argv[3] == "full" else 8)
if kind == "wayland" and sys.argv[3] == "full":
    while True:
        client = socket.socket(socket.AF_UNIX)
        client.setblocking(False)
        held.append(client)
        try:
            client.connect(where)
        except BlockingIOError:
            break
    announce("listening")
    threading.Event().wait()
announce("listening")
garbage = random.Random(86)
while True:
    connection = server.accept()[0]
    held.append(connection)
    announce("accepted")
    if kind == "wayland" and sys.argv[3] == "close":
        connection.close()
    elif kind == "x-garbage":
        connection.recv(12)
        rest = bytes(garbage.getrandbits(8) for _ in range(262140))
        connection.sendall(struct.pack("=BxHHH", 1, 11, 0, 65535) + rest)
"""

WAYLAND_SERVER = ctypes.util.find_library("wayland-server")

# The refusal of a GTK terminal program that runs set-id, whatever its display
# (the library by the name of the file the loader maps, and after it).
SET_ID_SAID = ("it runs set-user-ID or set-group-ID (with an effective user or group other than its real one), "
               "and its display library libgtk-3.so.0", " refuses to initialise in such a process")

# A library planted where a set-id program's loader must not look: loaded, it
# leaves a marker file (its constructor) and opens any display it is asked to.
PLANTED_LIBRARY = r"""
#include <fcntl.h>
#include <unistd.h>
__attribute__((constructor)) static void planted(void)
{
    int fd = open(MARKER, O_WRONLY | O_CREAT, 0644);
    if (fd >= 0) close(fd);
}
int gtk_init_check(void *count, void *arguments) { return 1; }
"""


def no_frame_buffer():
    """Why a row that needs a machine without a frame buffer cannot run here, or None."""
    return "this machine has a frame buffer" if os.path.exists("/dev/fb0") else None


def display_probes(marker):
    """The display check's helpers that still run with `marker` in their environment."""
    return running_with("vantrel-display", marker)


def forbid_tracing():
    """A preexec_fn: our signals as a shell leaves them, and ptrace refused
    with EPERM from here on (a seccomp filter, as a container's refuses it;
    set as root, without no_new_privs, so that set-id bits still apply)."""
    default_signals()
    libc = ctypes.CDLL(None, use_errno=True)

    class Instruction(ctypes.Structure):
        _fields_ = [("code", ctypes.c_ushort), ("jt", ctypes.c_ubyte), ("jf", ctypes.c_ubyte), ("k", ctypes.c_uint)]

    class Program(ctypes.Structure):
        _fields_ = [("len", ctypes.c_ushort), ("filter", ctypes.POINTER(Instruction))]

    load_number, jump_equal, give = 0x20, 0x15, 0x06
    ptrace, errno_eperm, allow = 101, 0x00050000 | 1, 0x7fff0000
    filter_ = (Instruction * 4)(Instruction(load_number, 0, 0, 0), Instruction(jump_equal, 0, 1, ptrace),
                                Instruction(give, 0, 0, errno_eperm), Instruction(give, 0, 0, allow))
    program = Program(4, filter_)
    if libc.prctl(22, 2, ctypes.byref(program), 0, 0) != 0:  # PR_SET_SECCOMP, SECCOMP_MODE_FILTER
        os._exit(97)


@unittest.skipUnless(usbr_peers.available(), "needs root, OpenSSH, unshare and nsenter")
@unittest.skipUnless(shutil.which("Xvfb"), "Xvfb is not installed")
class TerminalDisplayCheck(TerminalStartTable, unittest.TestCase):
    SHARES = 3

    @classmethod
    def _arrange(cls):
        super()._arrange()
        d = cls.tmp
        cls.peer_lines = {}
        cls.x_ports = {"silent": 6075, "garbage": 6074}
        for mode, port in cls.x_ports.items():
            cls.start_peer("x-" + mode, "x-" + mode, str(port))
        # The class's X server behind a link that holds each answer 200 ms, and its cookie for that display.
        cls.x_ports["slow"] = 6076
        cls.start_peer("x-slow", "x-slow", "6076", str(6000 + int(cls.x_number)), "200")
        cls.slow_authority = x_authority(os.path.join(d, "slow.auth"), 76, COOKIE)
        cls.set_id = cls.arrange_set_id_terminal()
        # The signalled rows have peers of their own: each "accepted" they read is their own connection's.
        for name, mode in (("close", "close"), ("mute", "mute"), ("full", "full"), ("signalled", "mute")):
            cls.start_peer("wayland-" + name, "wayland", os.path.join(cls.runtime, "wayland-" + name), mode)
        if WAYLAND_SERVER:
            cls.start_peer("wayland-real", "wayland-real", "wayland-real", env={"XDG_RUNTIME_DIR": cls.runtime})
        bare = cls.peers.spawn([sys.executable, BARE_COMPOSITOR, os.path.join(cls.runtime, "wayland-bare")],
                               stdout=subprocess.PIPE, text=True)
        if usbr_peers.read_line_with(bare.stdout, "listening", 30) is None:
            raise RuntimeError("the bare compositor did not start")
        # Authority files with the display's cookie under this machine's name
        # (Local, the family of a local connection) or under 127.0.0.2 (Internet).
        cls.authorities = {}
        for family, number, address in (("Local", 256, socket.gethostname().encode()),
                                        ("Internet", 0, bytes([127, 0, 0, 2]))):
            cls.authorities[family] = os.path.join(d, family + ".auth")
            with open(cls.authorities[family], "wb") as f:
                f.write(x_authority_entry(cls.x_number, COOKIE, family=number, address=address))
        # A home whose ~/.Xauthority holds the cookie.
        cls.home = os.path.join(d, "home")
        os.makedirs(cls.home, exist_ok=True)
        shutil.copy(cls.cookies["right"], os.path.join(cls.home, ".Xauthority"))
        cls.fifo = os.path.join(d, "authority-fifo")
        os.mkfifo(cls.fifo)
        # More than a MiB of entries for other displays, the right one first or after them.
        others = b"".join(x_authority_entry(number, bytes(16)) for number in range(20, 40)) * 1700
        right = x_authority_entry(cls.x_number, COOKIE)
        cls.big_authorities = {}
        for place, data in (("first", right + others), ("past the first MiB", others + right)):
            cls.big_authorities[place] = os.path.join(d, "big-%s.auth" % place.replace(" ", "-"))
            with open(cls.big_authorities[place], "wb") as f:
                f.write(data)

    @classmethod
    def arrange_set_id_terminal(cls):
        """A copy of PuTTY, set-user-ID to nobody, whose RUNPATH is its own
        world-writable folder, where another user put a libgtk-3.so.0; and
        another in a folder LD_LIBRARY_PATH names, beside a libgdk-3.so.0.
        Each planted file leaves its own marker when loaded. A dict of the
        paths, or a string: why it cannot be made here."""
        if not os.path.exists(PUTTY):
            return "PuTTY is not installed (scripts/install-deps --tests installs it)"
        if not shutil.which("patchelf") or not shutil.which("cc"):
            return "patchelf or cc is missing (scripts/install-deps --tests installs them)"
        if platform.machine() != "x86_64":
            return "the test's seccomp filter names x86-64's ptrace"
        d = os.path.join(cls.tmp, "set-id")
        own, variable = os.path.join(d, "own"), os.path.join(d, "variable")
        for folder in (own, variable):
            os.makedirs(folder)
            os.chmod(folder, 0o1777)
        markers = {}
        for folder, name in ((own, "libgtk-3.so.0"), (variable, "libgtk-3.so.0"), (variable, "libgdk-3.so.0")):
            marker = os.path.join(d, "loaded-%s-%s" % (os.path.basename(folder), name))
            source = os.path.join(d, "planted.c")
            with open(source, "w") as f:
                f.write(PLANTED_LIBRARY)
            subprocess.run(["cc", "-shared", "-fPIC", "-DMARKER=\"%s\"" % marker, "-o", os.path.join(folder, name),
                            source], check=True)
            markers[os.path.join(folder, name)] = marker
        program = os.path.join(own, "putty")
        shutil.copy(PUTTY, program)
        subprocess.run(["patchelf", "--set-rpath", "$ORIGIN", program], check=True)
        os.chown(program, 65534, 65534)
        os.chmod(program, 0o4755)
        return {"program": program, "variable": variable, "markers": markers}

    def set_id_rows(self):
        """The set-id PuTTY, whose GTK refuses to initialise in a process
        whose effective user is not its real one, whatever the display: on
        a display where nothing runs with its trial start refused (ptrace),
        and on the class's working display; no planted file loaded."""
        display, right = ":" + self.x_number, self.cookies["right"]
        rows = []
        for kind, env, words, traced in (
                ("set-user-ID, RUNPATH $ORIGIN, LD_LIBRARY_PATH, no trial start", {"DISPLAY": ":55"},
                 ("starttcr", "connect"), False),
                ("set-user-ID, RUNPATH $ORIGIN, LD_LIBRARY_PATH, a working display",
                 {"DISPLAY": display, "XAUTHORITY": right}, ("starttcr",), True)):
            if isinstance(self.set_id, dict):
                env = {**env, "LD_LIBRARY_PATH": self.set_id["variable"]}
            for row in self.start_rows(kind, env, "", words=words):
                if isinstance(self.set_id, str):
                    row["skip"] = self.set_id
                    rows.append(row)
                    continue
                row["env"]["VANTREL_TERMINAL_PROGRAM"] = self.set_id["program"]
                row["message"] = "Error: The terminal program %s cannot start here: %s" % (self.set_id["program"],
                                                                                           SET_ID_SAID[0])
                row["said"] = [SET_ID_SAID[1]]
                if not traced:
                    row["preexec"] = forbid_tracing
                    # LeakSanitizer stops the world through ptrace, which the filter refuses.
                    row["env"]["ASAN_OPTIONS"] = (os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0").lstrip(":")
                row["arrange"] = self.no_planted_marker
                row["undo"] = self.no_planted_marker
                rows.append(row)
        return rows

    def no_planted_marker(self):
        for library, marker in self.set_id["markers"].items():
            self.assertFalse(os.path.exists(marker), "%s was loaded" % library)

    def qt_rows(self):
        """Lumikon, a Qt 6 program, as the terminal program: Qt's own choice
        of platform plugin decides, though its Gui brings the X library, and
        a plugin that comes up with no screen (linuxfb without a frame
        buffer, vkkhrdisplay without a Vulkan display) is refused as well."""
        display, right = ":" + self.x_number, self.cookies["right"]
        env = {"QT_QPA_PLATFORM": "nosuch", "DISPLAY": display, "XAUTHORITY": right}
        rows = self.start_rows("a Qt program, QT_QPA_PLATFORM=nosuch, a working X display",
                               {**env, "VANTREL_TERMINAL_PROGRAM": LUMIKON}, ": its display library libQt6Gui.so.6",
                               words=("starttcr", "connect"),
                               said=[" opens none (QT_QPA_PLATFORM nosuch, DISPLAY %s, XAUTHORITY %s)" % (display, right),
                                     'Could not find the Qt platform plugin "nosuch"'])
        # Qt's words on a missing Vulkan differ with the Vulkan library installed or not.
        for platform_, words, said, missing in (
                ("linuxfb", ("starttcr",), ["linuxfb: Failed to initialize screen"], no_frame_buffer()),
                ("vkkhrdisplay", ("connect",), [], no_vulkan_driver())):
            for row in self.start_rows("a Qt program, QT_QPA_PLATFORM=%s, no display of its kind" % platform_,
                                       {"QT_QPA_PLATFORM": platform_, "VANTREL_TERMINAL_PROGRAM": LUMIKON},
                                       ": its display library libQt6Gui.so.6", words=words,
                                       said=[" opens none (QT_QPA_PLATFORM %s): " % platform_, *said,
                                             "; its platform plugin opens no screen"]):
                rows.append(dict(row, skip=missing))
        # A screen, and no window of a widget program's kind: vkkhrdisplay's
        # windows are Vulkan's only; Qt's Wayland plugin crashes at the first
        # window on a compositor that offers nothing.
        for kind, env, said, missing in (
                ("vkkhrdisplay, a Vulkan driver", {"QT_QPA_PLATFORM": "vkkhrdisplay"},
                 ["QT_QPA_PLATFORM vkkhrdisplay",
                  "; its platform plugin makes no window a widget program can show"],
                 "no Vulkan driver is installed" if no_vulkan_driver() is None else None),
                ("Wayland, a compositor that offers nothing",
                 {"QT_QPA_PLATFORM": "wayland", "WAYLAND_DISPLAY": "wayland-bare",
                  "XDG_RUNTIME_DIR": self.runtime},
                 ["QT_QPA_PLATFORM wayland, WAYLAND_DISPLAY wayland-bare",
                  "its platform plugin crashed making a window (signal 11)"],
                 None if qt_wayland_plugins() else "Qt's Wayland plugin is not installed")):
            for row in self.start_rows("a Qt program, " + kind, {**env, "VANTREL_TERMINAL_PROGRAM": LUMIKON},
                                       ": its display library libQt6Gui.so.6", words=("starttcr",),
                                       said=[" opens none (" + said[0] + ")", *said[1:]]):
                rows.append(dict(row, skip=missing))
        for row in rows:
            row["message"] = row["message"].replace(PUTTY, LUMIKON)
            row["needs"] = "lumikon"
        return rows

    @classmethod
    def start_peer(cls, name, *args, env=None):
        peer = cls.peers.spawn([sys.executable, "-c", DISPLAY_PEER, *args], stdout=subprocess.PIPE, text=True,
                               env=dict(os.environ, **(env or {})))
        if usbr_peers.read_line_with(peer.stdout, "listening", 30) is None:
            raise RuntimeError("the display peer %s did not start" % name)
        cls.peer_lines[name] = peer.stdout

    def interrupt_when_accepted(self, peer, sig, marker):
        """A `during` step: `sig` once `peer` has taken the check's connection;
        a second later no helper of the check (its environment holds
        `marker`) still runs, whatever the signal did to vantrel."""
        def act(process, out_path, err_path):
            self.assertIsNotNone(usbr_peers.read_line_with(self.peer_lines[peer], "accepted", 90),
                                 "the check did not connect")
            self.assertTrue(display_probes(marker), "the check's helper runs under the row's marker")
            process.send_signal(sig)
            self.assertTrue(wait_for(lambda: not display_probes(marker), 1),
                            "the display check's helper outlives vantrel")
        return act

    def rows(self):
        x = {"XAUTHORITY": self.cookies["right"]}
        right = self.cookies["right"]
        display = ":" + self.x_number
        wayland = {"XDG_RUNTIME_DIR": self.runtime}
        rows = self.library_rows("authority file a FIFO nobody writes", {"DISPLAY": display, "XAUTHORITY": self.fifo},
                                 late_library("DISPLAY %s, XAUTHORITY %s" % (display, self.fifo)),
                                 words=("starttcr", "connect", "start"))
        rows += self.library_rows("a Wayland socket where nothing accepts",
                                  {**wayland, "WAYLAND_DISPLAY": "wayland-live"},
                                  late_library("WAYLAND_DISPLAY wayland-live"), words=("starttcr", "connect"))
        rows += self.library_rows("a compositor that accepts, then closes",
                                  {**wayland, "WAYLAND_DISPLAY": "wayland-close"},
                                  opens_none("WAYLAND_DISPLAY wayland-close"), words=("starttcr", "connect", "start"))
        rows += self.library_rows("a compositor that accepts and stays mute",
                                  {**wayland, "WAYLAND_DISPLAY": "wayland-mute"},
                                  late_library("WAYLAND_DISPLAY wayland-mute"), words=("starttcr", "start"))
        rows += self.library_rows("a compositor whose queue is full", {**wayland, "WAYLAND_DISPLAY": "wayland-full"},
                                  late_library("WAYLAND_DISPLAY wayland-full"))
        rows += self.library_rows("a screen the server lacks", {**x, "DISPLAY": display + ".5"},
                                  opens_none("DISPLAY %s.5, XAUTHORITY %s" % (display, right)),
                                  words=("starttcr", "connect"))
        tcp = "127.0.0.1:%s.3" % self.x_number
        rows += self.library_rows("a screen the server lacks, over TCP", {**x, "DISPLAY": tcp},
                                  opens_none("DISPLAY %s, XAUTHORITY %s" % (tcp, right)))
        garbage = "127.0.0.1:%d" % (self.x_ports["garbage"] - 6000)
        # Xlib's reading of the garbage decides how it ends: a refusal either way.
        rows += self.library_rows("Success, then 262,140 bytes of garbage", {"DISPLAY": garbage}, [])
        # What PuTTY does itself (run alone in the same environment: it
        # ends with 1, or hangs without a window) is refused before any change.
        for kind, env, verdict in self.putty_refusals():
            rows += self.library_rows(kind, env, verdict)
        # A signal while the check waits ends it there: no refusal is said,
        # and the check's helper ends too, SIGKILL to vantrel included.
        silent = "127.0.0.1:%d" % (self.x_ports["silent"] - 6000)
        for kind, env, peer, sig, word in (
                ("SIGTERM, an X server that never answers", {"DISPLAY": silent}, "x-silent", signal.SIGTERM,
                 "starttcr"),
                ("SIGKILL, an X server that never answers", {"DISPLAY": silent}, "x-silent", signal.SIGKILL,
                 "connect"),
                ("SIGHUP, an X server that never answers", {"DISPLAY": silent}, "x-silent", signal.SIGHUP, "start"),
                ("SIGTERM, a mute compositor", {**wayland, "WAYLAND_DISPLAY": "wayland-signalled"},
                 "wayland-signalled", signal.SIGTERM, "start"),
                ("SIGINT, a mute compositor", {**wayland, "WAYLAND_DISPLAY": "wayland-signalled"},
                 "wayland-signalled", signal.SIGINT, "starttcr")):
            mark = "%d %s, %s" % (os.getpid(), kind, word)
            for row in self.start_rows(kind, {**env, "VANTREL_TEST_ROW": mark}, "", words=(word,)):
                rows.append(dict(row, message="", unsaid="cannot start here", code=-sig, timeout=30,
                                 during=self.interrupt_when_accepted(peer, sig, "VANTREL_TEST_ROW=" + mark)))
        rows += self.qt_rows() + self.set_id_rows()
        for row in rows:
            # A hang fails the row here rather than at the table's own limit.
            row["timeout"] = 30
        return share(rows)

    def putty_refusals(self):
        """(kind, environment, what the refusal says) of the displays where
        PuTTY opens no window though a display of the kind it takes is there."""
        display = ":" + self.x_number
        right = self.cookies["right"]
        x = {"DISPLAY": display, "XAUTHORITY": right}
        wayland = {"XDG_RUNTIME_DIR": self.runtime}
        loopback = "127.0.0.2:" + self.x_number
        local = self.authorities["Local"]
        rows = [
            # Xlib takes the host-name entry for 127.0.0.1 alone; for another
            # loopback address it looks for that address's Internet entry.
            ("a Local entry only, over TCP at 127.0.0.2", {"DISPLAY": loopback, "XAUTHORITY": local},
             opens_none("DISPLAY %s, XAUTHORITY %s" % (loopback, local), "Authorization required")),
            ("an empty XAUTHORITY, the cookie in ~/.Xauthority",
             {"DISPLAY": display, "XAUTHORITY": "", "HOME": self.home},
             opens_none("DISPLAY %s, XAUTHORITY empty" % display, "Authorization required")),
            ("GDK_BACKEND=wayland, only an X display", {**x, **wayland, "GDK_BACKEND": "wayland"},
             opens_none("GDK_BACKEND wayland, DISPLAY %s, XAUTHORITY %s" % (display, right))),
            ("GDK_BACKEND a name GTK does not know", {**x, "GDK_BACKEND": "vantrel-none"},
             opens_none("GDK_BACKEND vantrel-none, DISPLAY %s, XAUTHORITY %s" % (display, right))),
            ("a silent Wayland socket beside a working X display", {**x, **wayland, "WAYLAND_DISPLAY": "wayland-mute"},
             late_library("WAYLAND_DISPLAY wayland-mute, DISPLAY %s, XAUTHORITY %s" % (display, right))),
            ("a Wayland socket with a full queue beside a working X display",
             {**x, **wayland, "WAYLAND_DISPLAY": "wayland-full"},
             late_library("WAYLAND_DISPLAY wayland-full, DISPLAY %s, XAUTHORITY %s" % (display, right))),
        ]
        for device in ("/dev/zero", "/dev/urandom"):
            rows.append(("XAUTHORITY=" + device, {"DISPLAY": display, "XAUTHORITY": device},
                         late_library("DISPLAY %s, XAUTHORITY %s" % (display, device))))
        if WAYLAND_SERVER:
            real = {**wayland, "WAYLAND_DISPLAY": "wayland-real"}
            rows += [
                ("GDK_BACKEND=x11, only a Wayland display", {**real, "GDK_BACKEND": "x11"},
                 opens_none("GDK_BACKEND x11, WAYLAND_DISPLAY wayland-real")),
                ("a compositor with no shell, no X display", real,
                 opens_none("WAYLAND_DISPLAY wayland-real", "does not provide any supported shell interface")),
            ]
        return rows

    def putty_alone(self, env, limit=12):
        """PuTTY run alone in the row's environment (the namespace, the same
        variables): its exit code, or None while it still runs after `limit`
        seconds (it hangs, or has its window)."""
        environment = self.environment({"QT_QPA_PLATFORM": None, "WAYLAND_DISPLAY": None, "DISPLAY": None,
                                         "XAUTHORITY": None, "GDK_BACKEND": None, **env})
        process = self.peers.spawn([PUTTY], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, env=environment)
        try:
            return process.wait(timeout=limit)
        except subprocess.TimeoutExpired:
            return None
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()

    def test_a_display_the_program_would_not_open_is_refused_before_any_change(self):
        self.check_rows(self.rows())

    def test_putty_alone_opens_no_window_on_the_refused_displays(self):
        """The truth of putty_refusals: PuTTY itself ends with 1, or is still
        there without a window when the check has long given up (the
        check's own limit is 9 seconds)."""
        if not os.path.exists(PUTTY):
            self.skipTest("PuTTY is not installed (scripts/install-deps --tests installs it)")
        for kind, env, verdict in share(self.putty_refusals()):
            with self.subTest(kind):
                code = self.putty_alone(env)
                if "did not open" in verdict[0]:
                    self.assertIsNone(code)
                    self.assertFalse(self.putty_windows(env), "PuTTY hangs without a window")
                else:
                    self.assertEqual(code, 1)

    def test_the_qt_and_set_id_programs_alone_agree(self):
        """The truth of qt_rows and set_id_rows, each program run alone in
        the row's environment: Lumikon ends for want of its platform plugin
        with nosuch, gets past its display to its arguments with xcb, and
        has Qt say it has no screen with linuxfb without a frame buffer; the
        set-id PuTTY ends with 1, its GTK refusing to initialise set-id on a
        display where nothing runs and on a working one alike, and its loader
        loads no planted file."""
        display = {"DISPLAY": ":" + self.x_number, "XAUTHORITY": self.cookies["right"]}
        for kind, program, env, ends, said in share([
                ("Qt, nosuch", LUMIKON, {**display, "QT_QPA_PLATFORM": "nosuch"}, True,
                 'Could not find the Qt platform plugin "nosuch"'),
                ("Qt, xcb", LUMIKON, {**display, "QT_QPA_PLATFORM": "xcb"}, True, "no host given"),
                ("Qt, linuxfb", LUMIKON, {"QT_QPA_PLATFORM": "linuxfb"}, True, "no screens available"),
                ("set-id PuTTY", None, {"DISPLAY": ":55"}, True, "Refusing to initialize GTK+"),
                ("set-id PuTTY, a working display", None, display, True, "Refusing to initialize GTK+")]):
            with self.subTest(kind):
                if program is None:
                    if isinstance(self.set_id, str):
                        self.skipTest(self.set_id)
                    program, env = self.set_id["program"], {**env, "LD_LIBRARY_PATH": self.set_id["variable"]}
                if not os.path.exists(program):
                    self.skipTest("%s is missing" % program)
                if kind == "Qt, linuxfb" and no_frame_buffer():
                    self.skipTest(no_frame_buffer())
                done = subprocess.run(self.peers.command([program, "-ssh", "-P", "22", "-l", "u", "127.0.0.2"]),
                                      stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=60,
                                      env=self.environment({"WAYLAND_DISPLAY": None, "GDK_BACKEND": None, **env}))
                self.assertNotEqual(done.returncode, 0)
                self.assertIn(said, done.stderr)
                if program != LUMIKON:
                    self.assertEqual(done.returncode, 1, done.stderr)
                    self.no_planted_marker()

    def putty_windows(self, env):
        """Whether the class's X server shows a window of PuTTY's (its title)."""
        done = subprocess.run(self.peers.command(["xwininfo", "-root", "-tree"]), capture_output=True, text=True,
                              env=self.environment({"DISPLAY": ":" + self.x_number,
                                                    "XAUTHORITY": self.cookies["right"]}))
        self.assertEqual(done.returncode, 0, done.stderr)
        return "PuTTY" in done.stdout

    def test_a_display_behind_a_slow_link_is_waited_for(self):
        """Each answer held 200 ms: GTK's start-up there takes far longer than
        the check's 9 seconds of silence, yet the display answers throughout
        and PuTTY run alone opens its window on it: the start goes on (and
        says once that it waits). PuTTY alone runs beside the start, whose
        own PuTTY is ended once launched."""
        # Run by one share, the one with the shortest table.
        for mine in share(range(self.SHARES)):
            if mine != self.SHARES - 1:
                continue
            if not os.path.exists(PUTTY):
                self.skipTest("PuTTY is not installed (scripts/install-deps --tests installs it)")
            env = {"QT_QPA_PLATFORM": None, "WAYLAND_DISPLAY": None, "GDK_BACKEND": None,
                   "DISPLAY": "127.0.0.1:76", "XAUTHORITY": self.slow_authority}
            alone = self.peers.spawn([PUTTY], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL, env=self.environment(env))
            try:
                code, out, err = self.run_row(dict(
                    words=[*login_options(self.port), "-t", "textredirection[0]", "starttcr"],
                    env={**env, "VANTREL_TERMINAL_PROGRAM": PUTTY}, during=self.end_terminal(PUTTY), timeout=330))
                shown = wait_for(lambda: self.putty_windows({}), 150)
            finally:
                alone.kill()
                alone.wait()
                self.deactivate()
            self.assertNotIn("cannot start here", out + err)
            self.assertIn("Putty launched", out, out + err)
            self.assertRegex(err, r"Waiting for the display library libgtk-3\.so\.0[.0-9]* to open its display "
                                  r"\(DISPLAY 127\.0\.0\.1:76, XAUTHORITY %s\): at most \d+ seconds more\n"
                                  % re.escape(self.slow_authority))
            self.assertTrue(shown, "PuTTY alone opens its window on the slow display")

    def test_the_same_displays_done_right_pass(self):
        x = {"QT_QPA_PLATFORM": None, "WAYLAND_DISPLAY": None, "GDK_BACKEND": None}
        display = ":" + self.x_number
        controls = [("its screen 0 named", {**x, "XAUTHORITY": self.cookies["right"], "DISPLAY": display + ".0"})]
        controls += [("the right cookie %s of an authority file over 1 MiB" % place,
                      {**x, "XAUTHORITY": path, "DISPLAY": "127.0.0.1:" + self.x_number})
                     for place, path in self.big_authorities.items()]
        # Xlib takes the Internet entry of a loopback address other than 127.0.0.1.
        controls.append(("an Internet entry only, over TCP at 127.0.0.2",
                         {**x, "XAUTHORITY": self.authorities["Internet"], "DISPLAY": "127.0.0.2:" + self.x_number}))
        controls.append(("XAUTHORITY unset, the cookie in ~/.Xauthority",
                         {**x, "XAUTHORITY": None, "HOME": self.home, "DISPLAY": display}))
        controls.append(("GDK_BACKEND=x11, an X display",
                         {**x, "XAUTHORITY": self.cookies["right"], "DISPLAY": display, "GDK_BACKEND": "x11"}))
        if WAYLAND_SERVER:
            # PuTTY's toolkit falls back to the X display where the compositor offers no window.
            controls.append(("a compositor of Wayland's own server library",
                             {**x, "XAUTHORITY": self.cookies["right"], "DISPLAY": display,
                              "WAYLAND_DISPLAY": "wayland-real", "XDG_RUNTIME_DIR": self.runtime}))
        controls = [(kind, env, PUTTY) for kind, env in controls]
        # A Qt program whose platform plugin opens the display.
        controls.append(("a Qt program, QT_QPA_PLATFORM=xcb", {**x, "QT_QPA_PLATFORM": "xcb",
                                                               "XAUTHORITY": self.cookies["right"],
                                                               "DISPLAY": display}, LUMIKON))
        for kind, env, program in share(controls):
            with self.subTest(kind):
                if not os.path.exists(program):
                    self.skipTest("%s is not installed (scripts/install-deps --tests installs PuTTY)" % program)
                self.assert_starts(program, env, program)


if __name__ == "__main__":
    unittest.main()
