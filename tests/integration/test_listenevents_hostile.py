"""The event listener (vantrel listenevents) against hostile senders, under a descriptor limit: over-long trailers
and headers over HTTP and HTTPS are answered and the viewer serves on; more idle connections than the process has
descriptors neither make it deaf while they are open nor after they closed; and good events sent in the middle of
over-long trailers and headers, slowloris senders, half-open connections and garbage are all delivered.

VANTREL_LISTENER_EVENTS sets how many good events the mixed run sends (default 20000, for CI on two cores;
100000 took about 30 s on a shared eight-core machine)."""
import os
import random
import re
import resource
import socket
import ssl
import subprocess
import tempfile
import threading
import time
import unittest

import private_network
from test_relay_certs import Installation, free_port, missing, wait_for_port
from vantrel_run import VANTREL

GOOD_EVENTS = int(os.environ.get("VANTREL_LISTENER_EVENTS", "20000"))
SOAP = "application/soap+xml;charset=UTF-8"
OK = b"HTTP/1.1 200 OK\r\nServer: eventsink/1.0\r\nContent-Length: 0\r\n\r\n"
REFUSAL = b"HTTP/1.1 %s\r\nServer: eventsink/1.0\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"
FIELDS_TOO_LARGE = REFUSAL % b"431 Request Header Fields Too Large"
BAD_REQUEST = REFUSAL % b"400 Bad Request"


def event_body(name):
    return ('<s:Envelope xmlns:s="http://www.w3.org/2003/05/soap-envelope" '
            'xmlns:wsa="http://schemas.xmlsoap.org/ws/2004/08/addressing"><s:Header>'
            '<wsa:Action>http://schemas.dmtf.org/wbem/wsman/1/wsman/Event</wsa:Action></s:Header>'
            '<s:Body><p:CIM_AlertIndication xmlns:p="urn:alert"><p:MessageID>PLAT0013</p:MessageID>'
            '<p:SystemName>%s</p:SystemName></p:CIM_AlertIndication></s:Body></s:Envelope>' % name).encode()


def good_post(name):
    body = event_body(name)
    return (b"POST /eventsink HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + SOAP.encode() +
            b"\r\nContent-Length: %d\r\n\r\n" % len(body) + body)


def chunked_post(trailer):
    body = event_body("trailer")
    return (b"POST /eventsink HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + SOAP.encode() +
            b"\r\nTransfer-Encoding: chunked\r\n\r\n%x\r\n" % len(body) + body + b"\r\n0\r\n" + trailer + b"\r\n")


LONG_TRAILER = chunked_post(b"X-Trailer: " + b"t" * 65535 + b"\r\n")
LONG_HEADER = b"POST /eventsink HTTP/1.1\r\nX-Long: " + b"h" * 70000 + b"\r\n\r\n"


def connect(port, tls=False, timeout=20):
    sock = socket.create_connection(("127.0.0.1", port), timeout=timeout)
    if not tls:
        return sock
    context = ssl.create_default_context()
    context.check_hostname = False
    context.verify_mode = ssl.CERT_NONE
    return context.wrap_socket(sock)


def reply_complete(reply):
    """Whether `reply` is a whole reply that announced its length (as a refusal does)."""
    head, found, body = reply.partition(b"\r\n\r\n")
    for line in head.split(b"\r\n"):
        if found and line.lower().startswith(b"content-length:"):
            return len(body) >= int(line.split(b":", 1)[1])
    return False


def exchange(port, request, tls=False, half_close=False, timeout=20):
    """The reply to `request` on a new connection: read until its announced length or until the listener closes."""
    with connect(port, tls, timeout) as sock:
        try:
            sock.sendall(request)
            if half_close:
                sock.shutdown(socket.SHUT_WR)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            pass  # refused before all was sent: the reply is still there to read
        reply = b""
        while not reply_complete(reply):
            try:
                part = sock.recv(65536)
            except (ConnectionResetError, ssl.SSLError):
                break
            if not part:
                break
            reply += part
        return reply


def sanitizer_reports(errors):
    """The lines of a listener's standard error that open a sanitizer's report."""
    return [line for line in errors.splitlines()
            if "ERROR: AddressSanitizer" in line or "ERROR: LeakSanitizer" in line or "runtime error:" in line]


def without_vptr_check():
    """The listener for a test that drives it out of descriptors. In the sanitizer build, UBSan's vptr check
    probes an object the first time it meets its pairing of dynamic and static type by writing the object's
    memory into a new pipe, and without a free descriptor it reports a sound object; which pairings a run first
    meets while its descriptors are used up depends on timing, so no warm-up spares it. That build stages
    vantrel-without-vptr-check beside vantrel: the same program with that one check left out, ASan and the rest
    of UBSan on. Other builds have no vptr check: vantrel itself."""
    binary = os.path.join(os.path.dirname(VANTREL), "vantrel-without-vptr-check")
    return binary if os.path.exists(binary) else VANTREL


class Listener:
    """vantrel listenevents on its own ports with at most `descriptors` open files; the output goes to files. The
    listener binds the ports it is told, after its own check that they are free: the test's network is its own
    (private_network), where no other connection takes them meanwhile."""

    def __init__(self, folder, descriptors, install=None, binary=None):
        self.http_port, self.https_port = free_port(), free_port()
        self.out_path = os.path.join(folder, "out-%d.txt" % self.http_port)
        self.err_path = os.path.join(folder, "err-%d.txt" % self.http_port)
        binary = self.binary = install.binary if install else binary or VANTREL
        registry = install.registry if install else os.environ.get("VANTREL_REGISTRY_FILE", "")
        ports = ["-l", "http:%d,https:%d" % (self.http_port, self.https_port)] if install else ["-p",
                                                                                               str(self.http_port)]

        def limit():
            resource.setrlimit(resource.RLIMIT_NOFILE, (descriptors, descriptors))

        env = dict(os.environ, VANTREL_REGISTRY_FILE=registry)
        with open(self.out_path, "wb") as out, open(self.err_path, "wb") as err:
            self.process = subprocess.Popen([binary, *ports, "listenevents"], stdin=subprocess.PIPE, stdout=out,
                                            stderr=err, cwd=os.path.dirname(binary), preexec_fn=limit, env=env)
        self.process.stdin.write(b"\n")
        self.process.stdin.flush()
        if not wait_for_port(self.http_port) or (install and not wait_for_port(self.https_port)):
            self.close()
            raise AssertionError("the listener never listened: " + self.errors())

    def errors(self):
        with open(self.err_path, errors="replace") as f:
            return f.read()

    def output(self):
        with open(self.out_path, errors="replace") as f:
            return f.read()

    def alive(self):
        return self.process.poll() is None

    def quit(self):
        """Q as the user types it; the exit code."""
        self.process.stdin.write(b"Q\n")
        self.process.stdin.close()
        code = self.process.wait(timeout=30)
        reports = sanitizer_reports(self.errors())
        if reports:
            raise AssertionError("sanitizer reports: %s" % reports[:5])
        return code

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        if not self.process.stdin.closed:
            self.process.stdin.close()


class HostileSenders:
    """Threads that keep sending what no well-behaved sender sends until stop(); what they saw is kept."""

    def __init__(self, port, idle_pool=300):
        self.port = port
        self.idle_pool = idle_pool
        self.stopping = threading.Event()
        self.unexpected = []
        self.sent = 0
        self.lock = threading.Lock()
        self.threads = [threading.Thread(target=work, daemon=True) for work in (
            self.long_trailers, self.long_headers, self.garbage, self.half_closed, self.slowloris, self.slowloris,
            self.half_open)]

    def __enter__(self):
        for thread in self.threads:
            thread.start()
        return self

    def __exit__(self, *exc):
        self.stopping.set()
        for thread in self.threads:
            thread.join(timeout=30)

    def expect(self, request, wanted, half_close=False):
        try:
            reply = exchange(self.port, request, half_close=half_close)
        except OSError as error:
            reply = repr(error).encode()
        with self.lock:
            self.sent += 1
            if reply != wanted:
                self.unexpected.append(reply[:200])

    def long_trailers(self):
        while not self.stopping.is_set():
            self.expect(LONG_TRAILER, FIELDS_TOO_LARGE)

    def long_headers(self):
        while not self.stopping.is_set():
            self.expect(LONG_HEADER, FIELDS_TOO_LARGE)

    def garbage(self):
        noise = random.Random(7)
        while not self.stopping.is_set():
            junk = bytes(noise.randrange(1, 256) for _ in range(noise.randrange(1, 400))).replace(b"\n", b"")
            self.expect(junk + b"\r\n\r\n", BAD_REQUEST)

    def half_closed(self):
        while not self.stopping.is_set():
            self.expect(b"POST /eventsink HTTP/1.1\r\nContent-Length: 100\r\n\r\n<s:Env", BAD_REQUEST, half_close=True)

    def slowloris(self):
        """A header one byte at a time, never finished; a new one when the listener gives up on it."""
        while not self.stopping.is_set():
            try:
                with connect(self.port) as sock:
                    sock.sendall(b"POST /eventsink HTTP/1.1\r\n")
                    for _ in range(50):
                        if self.stopping.wait(0.1):
                            break
                        sock.sendall(b"X")
            except OSError:
                pass

    def half_open(self):
        """`idle_pool` connections that never send, each replaced once the listener closed it."""
        held = []
        try:
            while not self.stopping.is_set():
                while len(held) < self.idle_pool and not self.stopping.is_set():
                    try:
                        held.append(connect(self.port))
                    except OSError:
                        break
                for sock in list(held):
                    sock.setblocking(False)
                    try:
                        if sock.recv(1) == b"":
                            held.remove(sock)
                            sock.close()
                    except BlockingIOError:
                        pass
                    except OSError:
                        held.remove(sock)
                        sock.close()
                self.stopping.wait(0.2)
        finally:
            for sock in held:
                sock.close()


@unittest.skipIf(missing("openssl"), "openssl is needed (scripts/install-deps)")
class HostileSendersTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        private_network.enter_or_skip()
        cls.tmp = tempfile.TemporaryDirectory()
        # This side holds more connections than the listener may.
        cls.limits = resource.getrlimit(resource.RLIMIT_NOFILE)
        resource.setrlimit(resource.RLIMIT_NOFILE, (max(cls.limits[0], min(cls.limits[1], 8192)), cls.limits[1]))

    @classmethod
    def tearDownClass(cls):
        resource.setrlimit(resource.RLIMIT_NOFILE, cls.limits)
        cls.tmp.cleanup()

    def listener(self, descriptors, install=None, binary=None):
        listener = Listener(self.tmp.name, descriptors, install, binary)
        self.addCleanup(listener.close)
        return listener

    def assert_delivers(self, listener, name):
        self.assertEqual(exchange(listener.http_port, good_post(name), timeout=10), OK, listener.errors())

    def test_over_long_trailers_and_headers_are_answered_on_http_and_https(self):
        install = Installation(os.path.join(self.tmp.name, "install"))
        key, cert = os.path.join(self.tmp.name, "k.pem"), os.path.join(self.tmp.name, "c.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
                        "-subj", "/CN=127.0.0.1", "-days", "2", "-keyout", key, "-out", cert],
                       check=True, capture_output=True)
        certificate = os.path.join(install.root, "certs", "cert.pem")
        with open(certificate, "wb") as out:
            for part in (cert, key):
                with open(part, "rb") as f:
                    out.write(f.read())
        os.chmod(certificate, 0o600)
        listener = self.listener(1024, install)
        for tls, port in ((False, listener.http_port), (True, listener.https_port)):
            for name, request, wanted in (("trailer of 65535 bytes", LONG_TRAILER, FIELDS_TOO_LARGE),
                                          ("header of 70000 bytes", LONG_HEADER, FIELDS_TOO_LARGE),
                                          ("short trailer", chunked_post(b"X-Trailer: t\r\n"), OK),
                                          ("good event", good_post("https" if tls else "http"), OK)):
                with self.subTest(name, tls=tls):
                    self.assertEqual(exchange(port, request, tls=tls, timeout=10), wanted)
                    self.assertTrue(listener.alive(), listener.errors())
        self.assertIn("eventsink: request from 127.0.0.1 refused: 431 Request Header Fields Too Large",
                      listener.errors())
        self.assertEqual(listener.quit(), 0)

    def test_more_idle_connections_than_descriptors(self):
        # One listener, first with 1,024 descriptors as in a default shell, where more idle connections than its
        # own bound come in; then with 24, where the descriptors run out before that bound is reached. Both
        # rounds leave it without a free descriptor at times.
        listener = self.listener(1024, binary=without_vptr_check())
        for descriptors, idle in ((1024, 1100), (24, 100)):
            with self.subTest(descriptors=descriptors):
                # Lowering below what is open is allowed: the listener then opens nothing until enough closed.
                resource.prlimit(listener.process.pid, resource.RLIMIT_NOFILE, (descriptors, descriptors))
                held = [connect(listener.http_port) for _ in range(idle)]
                try:
                    # The oldest idle connections make room for a sender with something to say.
                    self.assert_delivers(listener, "while-held-%d" % descriptors)
                finally:
                    for sock in held:
                        sock.close()
                self.assert_delivers(listener, "after-%d" % descriptors)
        errors = listener.errors()
        self.assertEqual(listener.quit(), 0)
        output = listener.output()
        for descriptors in (1024, 24):
            for name in ("while-held-%d" % descriptors, "after-%d" % descriptors):
                self.assertIn("SystemName                - %s\n" % name, output)
        # Each told once, not once per connection.
        self.assertIn("eventsink: more than", errors)
        self.assertLessEqual(errors.count("eventsink: more than"), 1, errors)
        self.assertIn("eventsink: accepting a connection failed", errors)
        self.assertLessEqual(errors.count("eventsink: accepting a connection failed"), 1, errors)

    def test_every_good_event_arrives_among_hostile_senders(self):
        listener = self.listener(1024)
        failures = []
        senders = 8

        def send(first):
            for number in range(first, GOOD_EVENTS, senders):
                try:
                    reply = exchange(listener.http_port, good_post("good-%d" % number))
                except OSError as error:
                    reply = repr(error).encode()
                if reply != OK:
                    failures.append((number, reply[:200]))

        with HostileSenders(listener.http_port) as hostile:
            good = [threading.Thread(target=send, args=(first,)) for first in range(senders)]
            for thread in good:
                thread.start()
            for thread in good:
                thread.join()
        self.assertEqual(failures[:5], [])
        self.assertTrue(listener.alive(), listener.errors())
        self.assertEqual(hostile.unexpected[:5], [])
        self.assertGreater(hostile.sent, 0)
        self.assertEqual(listener.quit(), 0)
        delivered = []
        for line in listener.output().splitlines():
            if line.startswith("SystemName                - good-"):
                delivered.append(int(line.rsplit("-", 1)[1]))
        # Each once, and each sender's events in the order it sent them.
        self.assertEqual(sorted(delivered), list(range(GOOD_EVENTS)))
        for first in range(senders):
            own = [number for number in delivered if number % senders == first]
            self.assertEqual(own, sorted(own))
        # The refusals do not drown the terminal: a few in full a minute, then counts that miss none.
        errors = listener.errors().splitlines()
        whole = [line for line in errors if line.startswith("eventsink: request from 127.0.0.1 ")]
        counts = [int(line.split()[1]) for line in errors
                  if re.match(r"eventsink: \d+ more requests? from 127\.0\.0\.1 refused or failed in the last minute$",
                              line)]
        self.assertLessEqual(len(whole), 5 * (1 + len(counts)), errors[:20])
        self.assertGreater(sum(counts), 0, errors[:20])
        # Every refusal a hostile sender read is logged or counted (slowloris senders that give up add some).
        self.assertGreaterEqual(len(whole) + sum(counts), hostile.sent, errors[:20])


if __name__ == "__main__":
    unittest.main()
