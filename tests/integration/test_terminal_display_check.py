"""The terminal program's display check asks each display what the program
(Debian's PuTTY) will ask, within its limit, before any change: an
authority file that is a FIFO nobody writes is never waited on; a Wayland
socket where nothing accepts, whose compositor hangs up or stays mute, or
whose queue is full fails the protocol's first round trip; an X display
whose screen the server lacks, or whose server answers Success with bytes
that do not parse as a set-up, is refused. Each refusal leaves the
simulator's log without a change. A signal ends the check's wait at once,
before its refusal. An authority file past its first MiB still gives its
cookie, and a compositor of Wayland's own server library passes."""
import ctypes.util
import os
import shutil
import signal
import subprocess
import sys
import unittest

import usbr_peers
from shares import share
from test_redirection_start_failures import COOKIE, PUTTY, TerminalStartTable, x_authority_entry

# Peers run in the namespace, each announcing "listening" once it is there and
# "accepted" for each connection it takes:
#   x-silent PORT      an X server on 127.0.0.1:PORT that never answers
#   x-garbage PORT     one that answers Success followed by 262,140 bytes of garbage
#   wayland MODE PATH  a Wayland socket: "close" hangs up at once, "mute" never
#                      answers, "full" has its queue filled and never accepts
#   wayland-real PATH  a compositor of libwayland-server with nothing but the
#                      core protocol (it answers wl_display.sync)
DISPLAY_PEER = r"""
import ctypes, ctypes.util, os, random, socket, struct, sys, threading
kind, where = sys.argv[1], sys.argv[2]
held = []
def announce(text):
    print(text, flush=True)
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


@unittest.skipUnless(usbr_peers.available(), "needs root, OpenSSH, unshare and nsenter")
@unittest.skipUnless(shutil.which("Xvfb"), "Xvfb is not installed")
class TerminalDisplayCheck(TerminalStartTable, unittest.TestCase):
    SHARES = 2

    @classmethod
    def _arrange(cls):
        super()._arrange()
        d = cls.tmp
        cls.peer_lines = {}
        cls.x_ports = {"silent": 6075, "garbage": 6074}
        for mode, port in cls.x_ports.items():
            cls.start_peer("x-" + mode, "x-" + mode, str(port))
        # The signalled rows have peers of their own: each "accepted" they read is their own connection's.
        for name, mode in (("close", "close"), ("mute", "mute"), ("full", "full"), ("signalled", "mute")):
            cls.start_peer("wayland-" + name, "wayland", os.path.join(cls.runtime, "wayland-" + name), mode)
        if WAYLAND_SERVER:
            cls.start_peer("wayland-real", "wayland-real", "wayland-real", env={"XDG_RUNTIME_DIR": cls.runtime})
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
    def start_peer(cls, name, *args, env=None):
        peer = cls.peers.spawn([sys.executable, "-c", DISPLAY_PEER, *args], stdout=subprocess.PIPE, text=True,
                               env=dict(os.environ, **(env or {})))
        if usbr_peers.read_line_with(peer.stdout, "listening", 30) is None:
            raise RuntimeError("the display peer %s did not start" % name)
        cls.peer_lines[name] = peer.stdout

    def interrupt_when_accepted(self, peer, sig):
        """A `during` step: `sig` once `peer` has taken the check's connection."""
        def act(process, out_path, err_path):
            self.assertIsNotNone(usbr_peers.read_line_with(self.peer_lines[peer], "accepted", 90),
                                 "the check did not connect")
            process.send_signal(sig)
        return act

    def rows(self):
        x = {"XAUTHORITY": self.cookies["right"]}
        display = ":" + self.x_number
        wayland = {"XDG_RUNTIME_DIR": self.runtime}
        late = ": the display server did not answer within 9 seconds (%s)"
        rows = self.start_rows("authority file a FIFO nobody writes", {"DISPLAY": display, "XAUTHORITY": self.fifo},
                               ": could not connect to display %s; its authority file %s is a FIFO, on which a "
                               "window program's X library would wait without end" % (display, self.fifo),
                               words=("starttcr", "connect", "start"))
        for row in rows:
            # A hang fails the row here rather than at the table's own limit.
            row["timeout"] = 30
        rows += self.start_rows("a Wayland socket where nothing accepts",
                                {**wayland, "WAYLAND_DISPLAY": "wayland-live"},
                                late % "WAYLAND_DISPLAY wayland-live", words=("starttcr", "connect"))
        rows += self.start_rows("a compositor that accepts, then closes",
                                {**wayland, "WAYLAND_DISPLAY": "wayland-close"},
                                ": could not connect to the Wayland display wayland-close (%s); the compositor "
                                "closed the connection" % os.path.join(self.runtime, "wayland-close"),
                                words=("starttcr", "connect", "start"))
        rows += self.start_rows("a compositor that accepts and stays mute",
                                {**wayland, "WAYLAND_DISPLAY": "wayland-mute"}, late % "WAYLAND_DISPLAY wayland-mute",
                                words=("starttcr", "start"))
        rows += self.start_rows("a compositor whose queue is full", {**wayland, "WAYLAND_DISPLAY": "wayland-full"},
                                late % "WAYLAND_DISPLAY wayland-full")
        rows += self.start_rows("a screen the server lacks", {**x, "DISPLAY": display + ".5"},
                                ": could not connect to display %s.5; the server has no screen 5 (it has 1)"
                                % display, words=("starttcr", "connect"))
        tcp = "127.0.0.1:%s.3" % self.x_number
        rows += self.start_rows("a screen the server lacks, over TCP", {**x, "DISPLAY": tcp},
                                ": could not connect to display %s; the server has no screen 3 (it has 1)" % tcp)
        garbage = "127.0.0.1:%d" % (self.x_ports["garbage"] - 6000)
        rows += self.start_rows("Success, then 262,140 bytes of garbage", {"DISPLAY": garbage},
                                ": could not connect to display %s; the server's set-up answer " % garbage)
        # A signal while the check waits ends it there: no refusal is said.
        silent = "127.0.0.1:%d" % (self.x_ports["silent"] - 6000)
        for kind, env, peer, sig, word in (
                ("SIGTERM, an X server that never answers", {"DISPLAY": silent}, "x-silent", signal.SIGTERM,
                 "starttcr"),
                ("SIGHUP, an X server that never answers", {"DISPLAY": silent}, "x-silent", signal.SIGHUP, "start"),
                ("SIGTERM, a mute compositor", {**wayland, "WAYLAND_DISPLAY": "wayland-signalled"},
                 "wayland-signalled", signal.SIGTERM, "start"),
                ("SIGINT, a mute compositor", {**wayland, "WAYLAND_DISPLAY": "wayland-signalled"},
                 "wayland-signalled", signal.SIGINT, "starttcr")):
            for row in self.start_rows(kind, env, "", words=(word,)):
                rows.append(dict(row, message="", unsaid="cannot start here", code=-sig, timeout=30,
                                 during=self.interrupt_when_accepted(peer, sig)))
        return share(rows)

    def test_a_display_the_program_would_not_open_is_refused_before_any_change(self):
        self.check_rows(self.rows())

    def test_the_same_displays_done_right_pass(self):
        x = {"QT_QPA_PLATFORM": None, "WAYLAND_DISPLAY": None}
        display = ":" + self.x_number
        controls = [("its screen 0 named", {**x, "XAUTHORITY": self.cookies["right"], "DISPLAY": display + ".0"})]
        controls += [("the right cookie %s of an authority file over 1 MiB" % place,
                      {**x, "XAUTHORITY": path, "DISPLAY": "127.0.0.1:" + self.x_number})
                     for place, path in self.big_authorities.items()]
        if WAYLAND_SERVER:
            # PuTTY's toolkit falls back to the X display where the compositor offers no window.
            controls.append(("a compositor of Wayland's own server library",
                             {**x, "XAUTHORITY": self.cookies["right"], "DISPLAY": display,
                              "WAYLAND_DISPLAY": "wayland-real", "XDG_RUNTIME_DIR": self.runtime}))
        for kind, env in share(controls):
            with self.subTest(kind):
                if not os.path.exists(PUTTY):
                    self.skipTest("PuTTY is not installed (scripts/install-deps --tests installs it)")
                self.assert_starts(PUTTY, env, PUTTY)


if __name__ == "__main__":
    unittest.main()
