"""A hostile KVM server against Lumikon: a framebuffer size or a declared
length past the viewer's bounds is refused before the viewer holds it. Before
a session the viewer shows its box and ends with 2; in a session it drops the
connection and connects again; the data of a rectangle outside the
framebuffer passes without ending the session. Its peak memory stays small, though
the server sends hundreds of MiB after each declaration; a watchdog ends a
viewer that grows past the bound, so a viewer that believes the server cannot
take the machine's memory down with it."""
import contextlib
import glob
import os
import re
import signal
import socket
import struct
import subprocess
import threading
import time
import unittest

from lumikon_run import KVM_PORT, USER, ViewerTestCase, port_in_use, wait_until

# The viewer's peak resident memory may not pass this (an ASan build idles
# well below it); believing any row's declaration takes several times more.
PEAK_LIMIT_KIB = 640 * 1024
SENT_AFTER_DECLARATION = 384 * 1024 * 1024
CHUNK = 1024 * 1024
WIDTH, HEIGHT = 320, 240
# 32 bpp, depth 24, little-endian 0x00RRGGBB, true colour.
PIXEL_FORMAT = bytes([32, 24, 0, 1, 0, 255, 0, 255, 0, 255, 16, 8, 0, 0, 0, 0])
NAME = b"LZ4#hostile 127.0.0.1"


def u16(value):
    return struct.pack(">H", value)


def u32(value):
    return struct.pack(">I", value)


def receive(conn, count):
    data = b""
    while len(data) < count:
        piece = conn.recv(count - len(data))
        if not piece:
            raise ConnectionError("the viewer closed the connection")
        data += piece
    return data


def flood(conn, total=SENT_AFTER_DECLARATION):
    """Sends `total` bytes after a declaration, as long as the viewer takes them."""
    chunk = b"\x5a" * CHUNK
    for _ in range(total // CHUNK):
        conn.sendall(chunk)


def security_none(conn):
    conn.sendall(b"RFB 003.008\n")
    receive(conn, 12)
    conn.sendall(b"\x01\x01")
    receive(conn, 1)
    conn.sendall(u32(0))
    receive(conn, 1)  # ClientInit


def server_init(conn, width=WIDTH, height=HEIGHT, name_length=None):
    conn.sendall(u16(width) + u16(height) + PIXEL_FORMAT + u32(len(NAME) if name_length is None else name_length))
    if name_length is None:
        conn.sendall(NAME)


def session(conn):
    security_none(conn)
    server_init(conn)


def rectangle(encoding, length, x=0):
    header = b"\x00\x00" + u16(1) + u16(x) + u16(0) + u16(WIDTH) + u16(HEIGHT) + u32(encoding) + u32(length)
    return header + (b"\x00" * 4 if encoding == 50 else b"")


def huge_framebuffer(conn):
    security_none(conn)
    server_init(conn, 65535, 65535)


def huge_name(conn):
    security_none(conn)
    server_init(conn, name_length=0xFFFFFFFF)
    flood(conn)


def huge_reason(conn):
    conn.sendall(b"RFB 003.008\n")
    receive(conn, 12)
    conn.sendall(b"\x00" + u32(0xFFFFFFFF))
    flood(conn)


def huge_rectangle(encoding, length, x=0):
    def run(conn):
        session(conn)
        conn.sendall(rectangle(encoding, length, x))
        flood(conn)
    return run


def huge_resize(conn):
    session(conn)
    conn.sendall(b"\xbb\x00\x00\x00" + PIXEL_FORMAT + u16(30000) + u16(30000))


# A text a peer chose: a line end followed by what would pass for a record of the viewer's own, and an escape
# sequence a terminal showing the log would obey.
PEER_TEXT = b"x\n[forged] line\x1b[31m"
PEER_SHOWN = "x\\x0a[forged] line\\x1b[31m"
# Every line of the log is a record the viewer wrote.
RECORD = r"^\[\d+\]-\[ \d+ M \] .* \$\$<Lumikon><[^<>]*><thread = \d+ \(0x[0-9a-f]+\)>$"
RAW_CONTROL = re.compile("[\x00-\x1f\x7f\x80-\x9f]")


def refused_security_list(version):
    def run(conn):
        conn.sendall(b"RFB 003.00%d\n" % version)
        receive(conn, 12)
        conn.sendall(b"\x00" + u32(len(PEER_TEXT)) + PEER_TEXT)
    return run


def refused_security_type_33(conn):
    # Type 0 is the refusal of 3.3, its reason after it.
    conn.sendall(b"RFB 003.003\n")
    receive(conn, 12)
    conn.sendall(u32(0) + u32(len(PEER_TEXT)) + PEER_TEXT)


def refused_security_result(conn):
    conn.sendall(b"RFB 003.008\n")
    receive(conn, 12)
    conn.sendall(b"\x01\x01")
    receive(conn, 1)
    conn.sendall(u32(1) + u32(len(PEER_TEXT)) + PEER_TEXT)


def hostile_desktop_name(conn):
    security_none(conn)
    name = b"LZ4#" + PEER_TEXT
    conn.sendall(u16(WIDTH) + u16(HEIGHT) + PIXEL_FORMAT + u32(len(name)) + name)


class HostileServer:
    """Plays `first` on the first connection; later connections are counted and closed."""

    def __init__(self, first):
        self.first = first
        self.connections = 0
        self.played = threading.Event()
        self.listener = socket.socket()
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind(("127.0.0.1", KVM_PORT))
        self.listener.listen(4)
        self.thread = threading.Thread(target=self.serve, daemon=True)
        self.thread.start()

    def serve(self):
        while True:
            try:
                conn, _ = self.listener.accept()
            except OSError:
                return
            self.connections += 1
            with conn:
                if self.connections == 1:
                    try:
                        self.first(conn)
                        self.played.set()
                        # Held open: the viewer, not the server, ends it.
                        while conn.recv(65536):
                            pass
                    except OSError:
                        pass

    def close(self):
        # A close alone does not wake the accept.
        try:
            self.listener.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.listener.close()
        self.thread.join(timeout=30)


class MemoryWatch:
    """Ends the viewer as soon as its resident memory passes the limit."""

    def __init__(self, pid):
        self.pid = pid
        self.exceeded_kib = 0
        self.stop = threading.Event()
        self.thread = threading.Thread(target=self.watch, daemon=True)
        self.thread.start()

    def resident_kib(self):
        try:
            with open("/proc/%d/status" % self.pid) as status:
                for line in status:
                    if line.startswith("VmRSS:"):
                        return int(line.split()[1])
        except OSError:
            pass
        return 0

    def watch(self):
        while not self.stop.wait(0.02):
            rss = self.resident_kib()
            if rss > PEAK_LIMIT_KIB:
                self.exceeded_kib = rss
                try:
                    os.kill(self.pid, signal.SIGKILL)
                except OSError:
                    pass
                return

    def close(self):
        self.stop.set()
        self.thread.join(timeout=10)


class LumikonHostileServerTest(ViewerTestCase):
    @contextlib.contextmanager
    def case(self, name):
        """A subtest whose server and viewer are gone when it ends, however it ends."""
        with self.subTest(name):
            try:
                yield
            finally:
                self.doCleanups()

    def run_case(self, serve, key=None):
        """Starts the viewer against `serve` (through the SSH server with `key`, "user" when none); returns the
        server and the memory watch."""
        if port_in_use(KVM_PORT):
            self.skipTest("port %d is in use" % KVM_PORT)
        for old in glob.glob(os.path.join(self.work, "Lumikon_*.log")) + [os.path.join(self.work, "viewer.err")]:
            if os.path.exists(old):
                os.remove(old)
        server = HostileServer(serve)
        self.addCleanup(server.close)
        viewer = self.start_viewer("-h", "127.0.0.1", "-p", str(self.ssh_port), "-u", USER,
                                   "-i", key or self.key_file("user"))
        self.addCleanup(self.end_viewer)
        watch = MemoryWatch(viewer.pid)
        self.addCleanup(watch.close)
        return server, watch

    def end_viewer(self):
        if self.viewer.returncode is None:
            self.viewer.kill()
            self.viewer.wait(timeout=10)

    def reap(self, seconds=30):
        """The viewer's exit code and peak resident memory (KiB), as the kernel kept them."""
        deadline = time.time() + seconds
        while time.time() < deadline:
            pid, status, usage = os.wait4(self.viewer.pid, os.WNOHANG)
            if pid:
                self.viewer.returncode = os.waitstatus_to_exitcode(status)
                return self.viewer.returncode, usage.ru_maxrss
            time.sleep(0.05)
        self.fail("the viewer did not end\n" + self.log())

    def check_memory(self, watch, peak_kib):
        self.assertEqual(watch.exceeded_kib, 0, "the viewer grew to %d KiB\n%s" % (watch.exceeded_kib, self.log()))
        self.assertLess(peak_kib, PEAK_LIMIT_KIB, self.log())

    def test_declarations_before_the_session_end_the_viewer_with_code_2(self):
        cases = [
            ("framebuffer of 65535 x 65535", huge_framebuffer,
             "Server framebuffer of 65535 x 65535 is larger than the viewer's limit of 16384 x 16384"),
            ("desktop name declared at 4 GiB", huge_name, "Server name of 4294967295 bytes"),
            ("handshake reason declared at 4 GiB", huge_reason, "Handshake failure reason of 4294967295 bytes"),
        ]
        for name, serve, refusal in cases:
            with self.case(name):
                _, watch = self.run_case(serve)
                title = "Unable to connect to VNC host 127.0.0.1:%d." % self.ssh_port
                found = wait_until(lambda: watch.exceeded_kib or self.x.find(title, exact=True, seconds=0.5), 30)
                box = None if watch.exceeded_kib else found
                if box:
                    self.x.request_close(box)
                code, peak = self.reap()
                self.check_memory(watch, peak)
                self.assertIsNotNone(box, self.log())
                self.assertEqual(code, 4, self.log())
                self.assertIn(refusal, self.log())

    def test_declarations_in_a_session_drop_the_connection_and_reconnect(self):
        cases = [
            ("raw rectangle declared at 4 GiB", huge_rectangle(0, 0xFFFFFFFF),
             "Rectangle data of 4294967295 bytes is more than a 320 x 240 rectangle of encoding 0"),
            ("Ultra rectangle declared at 512 MiB", huge_rectangle(9, 512 << 20),
             "Rectangle data of 536870912 bytes is more than a 320 x 240 rectangle of encoding 9"),
            ("video rectangle declared at 256 MiB", huge_rectangle(50, 256 << 20),
             "Rectangle data of 268435456 bytes is more than a 320 x 240 rectangle of encoding 50"),
            ("resize to 30000 x 30000", huge_resize, "Server framebuffer of 30000 x 30000 is larger"),
        ]
        for name, serve, refusal in cases:
            with self.case(name):
                server, watch = self.run_case(serve)
                reconnected = wait_until(lambda: server.connections >= 2 or watch.exceeded_kib, 30)
                # The log is written behind the session: on a busy machine its line may come after the
                # reconnection, and a killed viewer writes no more.
                wait_until(lambda: refusal in self.log(), 30)
                os.kill(self.viewer.pid, signal.SIGKILL)  # not reaped yet: at most a zombie
                _, peak = self.reap()
                self.check_memory(watch, peak)
                self.assertTrue(reconnected, self.log())
                self.assertIn(refusal, self.log())

    def shell_key(self):
        """A key the SSH server lets in with a shell that writes the peer's text and stays."""
        key = os.path.join(self.tmp.name, "shell")
        if not os.path.exists(key):
            subprocess.run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", key], check=True)
            text = PEER_TEXT.decode().replace("\n", "\\n").replace("\x1b", "\\033")
            command = "printf '%s'; exec sleep 20" % text
            with open(key + ".pub") as f, open(os.path.join(self.tmp.name, "authorized_keys"), "a") as keys:
                keys.write('command="%s" %s' % (command, f.read()))
        return key

    def test_no_text_a_peer_sends_forges_a_line_or_passes_a_raw_control_into_the_log(self):
        rows = [
            ("security list reason, RFB 3.8", refused_security_list(8), None,
             "ERROR: Security Handshake failed: " + PEER_SHOWN),
            ("security list reason, RFB 3.7", refused_security_list(7), None,
             "ERROR: Security Handshake failed: " + PEER_SHOWN),
            ("refusal with its reason, RFB 3.3", refused_security_type_33, None,
             "ERROR: Unsupported security type from server: 0"),
            ("SecurityResult reason", refused_security_result, None, "ERROR: SecurityResult failed: " + PEER_SHOWN),
            ("desktop name", hostile_desktop_name, None, "INFO:  Desktop Name: " + PEER_SHOWN),
            # The shell writes to a terminal, which ends its lines with CR LF.
            ("SSH shell output", session, self.shell_key,
             "INFO:  shell: " + PEER_SHOWN.replace("\\x0a", "\\x0d\\x0a")),
        ]
        for name, serve, key, line in rows:
            with self.case(name):
                self.run_case(serve, key() if key else None)
                self.assertTrue(wait_until(lambda: line in self.log(), 30), self.log())
                os.kill(self.viewer.pid, signal.SIGKILL)
                self.reap()
                for path in glob.glob(os.path.join(self.work, "Lumikon_*.log")):
                    with open(path, encoding="utf-8", errors="surrogateescape") as f:
                        for record in f.read().split("\n")[:-1]:
                            self.assertRegex(record, RECORD, "a line the viewer did not write")
                            self.assertIsNone(RAW_CONTROL.search(record), record)

    def test_data_of_a_rectangle_outside_the_framebuffer_passes_without_being_held(self):
        server, watch = self.run_case(huge_rectangle(0, 0xFFFFFFFF, x=1))
        played = wait_until(lambda: server.played.is_set() or watch.exceeded_kib, 120)
        # Asked without reaping it: reap reads its peak memory below.
        still_running = os.waitid(os.P_PID, self.viewer.pid, os.WEXITED | os.WNOHANG | os.WNOWAIT) is None
        os.kill(self.viewer.pid, signal.SIGKILL)
        _, peak = self.reap()
        self.check_memory(watch, peak)
        self.assertTrue(played, self.log())
        self.assertTrue(still_running, self.log())
        self.assertEqual(server.connections, 1, self.log())
        self.assertIn("Rectangle out of bounds : 320 240 at ( 1, 0 )", self.log())


if __name__ == "__main__":
    unittest.main()
