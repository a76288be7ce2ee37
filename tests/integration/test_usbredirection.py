"""USB and media redirection end to end, in a namespace of their own
(usbr_peers): startusbr serves a disk image through the SSH tunnel to the
firmware emulator, which reads it whole and finds every write refused; the
answer y ends the session and the access point is Disabled again. startvmr
with our image server: AccessInfo holds a URL that fetches the image. The
media access point is shown, enabled and disabled. The agent's JSON
requests fail as failures."""
import errno
import hashlib
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import time
import unittest

import usbr_peers
from test_relay_certs import Certificates
from usbr_peers import login_json, login_options


# Run inside the namespace against the image server's URL (argv[1]): each row
# of the hostile table, then one line of JSON with what each row saw.
HOSTILE_IMAGE_CLIENTS = r"""
import json, socket, sys, threading, time, urllib.parse

url = urllib.parse.urlsplit(sys.argv[1])
server = (url.hostname, url.port)


def connect(source, receive_buffer=0):
    sock = socket.socket()
    if receive_buffer:
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, receive_buffer)
    sock.bind((source, 0))
    sock.settimeout(5)
    sock.connect(server)
    return sock


def exchange(head, source="127.0.0.3", path=url.path):
    with connect(source) as sock:
        sock.sendall(b"GET " + path.encode() + b" HTTP/1.1\r\n" + head + b"\r\n")
        answer = b""
        while True:
            part = sock.recv(65536)
            if not part:
                return answer
            answer += part


def served_within(seconds):
    # The good GET, from an address of its own, tried again while turned away.
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            if exchange(b"Range: bytes=0-99\r\n").startswith(b"HTTP/1.1 206"):
                return True
        except OSError:
            pass
        time.sleep(0.05)
    return False


def hogs(count, read_every):
    # Clients of one address that GET the whole image and read it too slowly, or not at all.
    held = [connect("127.0.0.1", 2048) for _ in range(count)]
    for sock in held:
        sock.sendall(b"GET " + url.path.encode() + b" HTTP/1.1\r\n\r\n")
    stop = threading.Event()
    def trickle():
        while read_every and not stop.wait(read_every):
            for sock in held:
                try:
                    sock.recv(2048)
                except OSError:
                    pass
    reader = threading.Thread(target=trickle)
    reader.start()
    time.sleep(0.5)
    try:
        return served_within(5)
    finally:
        stop.set()
        reader.join()
        for sock in held:
            sock.close()


seen = {}
for name, head in (("0x10-0x20", b"Range: bytes=0x10-0x20\r\n"), ("+1-2", b"Range: bytes=+1-2\r\n"),
                   ("1-2 NUL", b"Range: bytes=1-2\0\r\n"), ("10-19", b"Range: bytes=10-19\r\n")):
    answer = exchange(head)
    seen[name] = [answer[9:12].decode(), answer.partition(b"\r\n\r\n")[2].hex()]
# The image's own path without the random segment in front of it, and with another one.
name = "/" + url.path.split("/", 2)[2]
for label, path in (("no secret", name), ("another secret", "/" + "0" * 32 + name)):
    answer = exchange(b"", path=path)
    seen[label] = [answer[9:12].decode(), answer.partition(b"\r\n\r\n")[2].hex()]


def probe(prefix):
    # The start of a request line and no line end: what came by the time a
    # request of the managed system was served, and the answer once it ended.
    with connect("127.0.0.4") as sock:
        sock.sendall(b"GET /" + prefix.encode())
        exchange(b"Range: bytes=0-0\r\n")
        sock.setblocking(False)
        try:
            early = sock.recv(1, socket.MSG_PEEK).hex() or "closed"
        except BlockingIOError:
            early = ""
        sock.settimeout(5)
        sock.sendall(b" HTTP/1.1\r\n\r\n")
        answer = b""
        while part := sock.recv(65536):
            answer += part
        return [early, answer[9:12].decode()]


secret = url.path[1:33]
wrong = secret[:7] + ("1" if secret[7] == "0" else "0")
seen["probes"] = {prefix: probe(prefix) for prefix in [*"0123456789abcdef", secret[:8], wrong]}
seen["20 never reading"] = hogs(20, 0)
seen["16 reading 2 KiB now and then"] = hogs(16, 1.0)
print(json.dumps(seen))
"""


def usb_show(peers, port, *extra):
    result = peers.run_vantrel([*login_options(port), *extra, "-t", "usbredirection[0]", "show"])
    return {k.strip(): v for k, v in (line.split(": ", 1) for line in result.stdout.splitlines() if ": " in line)}


@unittest.skipUnless(usbr_peers.available(), "needs root, OpenSSH, unshare and nsenter")
class USBRedirectionTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.peers = usbr_peers.UsbrPeers()
        cls.port = cls.peers.start_simulator()
        # Not a whole number of blocks: the last one reads padded with zeros.
        cls.image = os.path.join(cls.peers.tmp, "install disk.iso")
        data = os.urandom(3 * 1024 * 1024 + 300)
        with open(cls.image, "wb") as f:
            f.write(data)
        cls.padded_sha = hashlib.sha256(data + bytes(512 - 300)).hexdigest()
        cls.data = data

    @classmethod
    def tearDownClass(cls):
        cls.peers.close()

    def options(self):
        return login_options(self.port)

    def json_request(self, request):
        path = os.path.join(self.peers.tmp, "request.json")
        with open(path, "w") as f:
            json.dump({**login_json(self.port), **request}, f)
        return self.peers.run_vantrel(["-ji", path])

    def test_startusbr_serves_the_whole_image_until_the_user_ends_it(self):
        emulator = self.peers.start_emulator(len(self.data))
        session = self.peers.vantrel_process([*self.options(), "-t", "usbredirection[0]", "startusbr", self.image])
        report_line = usbr_peers.read_line_with(emulator.stdout, "{", 60)
        self.assertIsNotNone(report_line, "the emulator got no session")
        report = json.loads(report_line)
        self.assertTrue(report["ok"], report)
        self.assertEqual(report["sha256"], self.padded_sha)
        self.assertEqual(usb_show(self.peers, self.port)["Enabled State"], "Enabled but Offline")

        out, err = session.communicate("y\n", timeout=30)
        self.assertEqual(session.returncode, 0, out + err)
        for text in ("[1/2] Enabling USBR SAP ...", "USB Redirection enabled successfully",
                     "Ready to connect to redirected USB ...", "Do you want to terminate[Y/N]:",
                     "Exiting USB from user choice.", "USB Redirection session ended."):
            self.assertIn(text, out)
        self.assertEqual(usb_show(self.peers, self.port)["Enabled State"], "Disabled")
        emulator.wait(timeout=10)

    def relay_words(self, name, port, proxy_port, proxy_rules=""):
        """A relay server of its own in the namespace (stunnel and tinyproxy on
        `port` and `proxy_port`), the options that route through it and the
        path of tinyproxy's log."""
        folder = os.path.join(self.peers.tmp, name + "-certs")
        os.makedirs(folder, exist_ok=True)
        certs = Certificates(folder)
        ca = certs.ca("relay-ca")
        client = certs.client("console", ca)
        relay_port, proxy_log = self.peers.start_relay(certs.server("relay-server", ca), ca[0], port, proxy_port,
                                                       name, proxy_rules)
        return ["-r", "127.0.0.1", "-rp", str(relay_port), "-rc", client[0], "-rk", client[1], "-rca", ca[0]], proxy_log

    @unittest.skipIf(any(shutil.which(p) is None for p in ("stunnel4", "tinyproxy", "openssl")),
                     "the relay peers need stunnel4, tinyproxy and openssl")
    def test_startusbr_through_the_cloud_relay_serves_the_whole_image(self):
        relay, proxy_log = self.relay_words("relay", 8443, 8888)
        # With -v 3 the console writes every request and answer before the
        # session routes through the relay, far more than a pipe holds, and
        # then every SCSI command with its data: a small image keeps it short.
        small = os.path.join(self.peers.tmp, "small disk.iso")
        with open(small, "wb") as f:
            f.write(self.data[:64 * 1024])
        small_sha = hashlib.sha256(self.data[:64 * 1024]).hexdigest()
        for name, verbose, image, size, sha in (("quiet", [], self.image, len(self.data), self.padded_sha),
                                                ("-v 3", ["-v", "3"], small, 64 * 1024, small_sha)):
            with self.subTest(name):
                emulator = self.peers.start_emulator(size)
                session = self.peers.vantrel_process([*self.options(), *relay, *verbose, "-t", "usbredirection[0]",
                                                      "startusbr", image])
                report_line = usbr_peers.read_line_with(emulator.stdout, "{", 60)
                if report_line is None:
                    session.kill()
                    self.fail("the emulator got no session: " + session.communicate()[1][-3000:])
                report = json.loads(report_line)
                self.assertTrue(report["ok"], report)
                self.assertEqual(report["sha256"], sha)
                out, err = session.communicate("y\n", timeout=30)
                self.assertEqual(session.returncode, 0, out[-3000:] + err[-3000:])
                self.assertIn("Exiting USB from user choice.", out)
                if verbose:
                    self.assertIn("Vesk cloud routing configured: socks5h://127.0.0.1:", out)
                with open(proxy_log) as f:
                    self.assertIn("CONNECT 127.0.0.2:2022 ", f.read(), "the tunnel went through the relay")
                self.assertEqual(usb_show(self.peers, self.port)["Enabled State"], "Disabled")
                emulator.wait(timeout=10)

    @unittest.skipIf(any(shutil.which(p) is None for p in ("stunnel4", "tinyproxy", "openssl")),
                     "the relay peers need stunnel4, tinyproxy and openssl")
    def test_startusbr_through_a_relay_that_refuses_the_device_fails_at_once_with_the_reason(self):
        # The relay takes our certificate but tunnels to port 443 only.
        relay, proxy_log = self.relay_words("refusing-relay", 8444, 8889, "ConnectPort 443\n")
        result = self.peers.run_vantrel_holding_input([*self.options(), *relay, "-t", "usbredirection[0]",
                                                       "startusbr", self.image], timeout=30)
        self.assertEqual(result.returncode, 255, result.stdout + result.stderr)
        self.assertIn("Error: the cloud relay refused the connection to 127.0.0.2:2022\n", result.stderr)
        self.assertNotIn("Attempt count", result.stdout, "a refusal is not retried")
        with open(proxy_log) as f:
            self.assertIn("CONNECT 127.0.0.2:2022 ", f.read(), "the relay was asked")
        self.assertEqual(usb_show(self.peers, self.port)["Enabled State"], "Disabled")

    def test_startusbr_refuses_a_missing_device_and_leaves_the_access_point_disabled(self):
        missing = os.path.join(self.peers.tmp, "missing.iso")
        result = self.peers.run_vantrel([*self.options(), "-t", "usbredirection[0]", "startusbr", missing])
        self.assertEqual(result.returncode, 255, result.stdout)
        self.assertIn("Error: Could not open device: %s\nSystem error code: %d\n" % (missing, errno.ENOENT),
                      result.stderr)
        self.assertEqual(usb_show(self.peers, self.port)["Enabled State"], "Disabled")

        words = self.peers.run_vantrel([*self.options(), "-t", "usbredirection[0]", "startusbr"])
        self.assertIn("Error: startusbr requires exactly 1 argument (device path)", words.stdout + words.stderr)

    def test_startusbr_stops_at_once_at_a_host_key_it_cannot_trust(self):
        d = self.peers.tmp
        home_file = os.path.join(d, ".ssh", "known_hosts")
        config_file = os.path.join(d, "install", "config", "known_hosts")
        with open(home_file) as f:
            trusted = f.read()
        stranger = os.path.join(d, "stranger")
        if not os.path.exists(stranger):
            subprocess.run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", stranger], check=True)
        with open(stranger + ".pub") as f:
            changed = "[%s]:2022 %s\n" % (usbr_peers.HOST, " ".join(f.read().split()[:2]))
        with open(os.path.join(d, "host.pub")) as f:
            # The server's own key, listed for the host's port 22: it says nothing of port 2022.
            port_22 = "%s %s\n" % (usbr_peers.HOST, " ".join(f.read().split()[:2]))
        # Each row: what the user's and the installation's known-hosts files
        # hold (None: no file), and how the one that matters is kept. (No
        # file at all is found before the start: see the start failure table.)
        rows = [
            dict(name="unknown", home="", config=None, verbose=False,
                 message="host key of 127.0.0.2:2022 is not known"),
            dict(name="unknown, verbose", home=None, config="", verbose=True,
                 message="host key of 127.0.0.2:2022 is not known"),
            dict(name="unknown, agent request", home="", config=None, verbose=False, agent=True,
                 message="host key of 127.0.0.2:2022 is not known"),
            dict(name="changed", home=changed, config=None, verbose=False,
                 message="host key of 127.0.0.2:2022 has changed"),
            dict(name="right for port 22, changed for port 2022", home=port_22 + changed, config=None,
                 verbose=False, message="host key of 127.0.0.2:2022 has changed"),
            dict(name="listed for port 22 only", home=port_22, config=None, verbose=False,
                 message="host key of 127.0.0.2:2022 is not known"),
            dict(name="installation's file writable by all", home=None, config=trusted, mode=0o666, verbose=False,
                 message="known-hosts file %s is writable by group or others" % config_file),
            dict(name="user's file owned by another user", home=trusted, config=None, owner=65534, verbose=False,
                 message="known-hosts file %s is owned by another user" % home_file),
        ]
        try:
            for row in rows:
                with self.subTest(row["name"]):
                    for path, text in ((home_file, row["home"]), (config_file, row["config"])):
                        if os.path.exists(path):
                            os.remove(path)
                        if text is not None:
                            with open(path, "w") as f:
                                f.write(text)
                            os.chmod(path, row.get("mode", 0o644))
                            os.chown(path, row.get("owner", 0), 0)
                    verbose = ["-v", "1"] if row["verbose"] else []
                    if row.get("agent"):
                        # An agent's input stays open too, as the session runs until it ends.
                        request = os.path.join(self.peers.tmp, "request.json")
                        with open(request, "w") as f:
                            json.dump({**login_json(self.port), "t": "usbredirection[0]",
                                       "Commands": ["startusbr", self.image]}, f)
                        result = self.peers.run_vantrel_holding_input(["-ji", request], timeout=40)
                        # The steps and the prompt go to standard error: standard output is the answer alone.
                        [report] = usbr_peers.json_documents(self, result.stdout)
                        self.assertIn("[1/2] Enabling USBR SAP ...", result.stderr)
                        self.assertEqual(report["ErrorCode"], -1)
                        self.assertIn(row["message"], report["ErrorMessage"])
                    else:
                        # The input stays open: its end would stop the session by itself.
                        result = self.peers.run_vantrel_holding_input([*self.options(), *verbose, "-t",
                                                                       "usbredirection[0]", "startusbr", self.image],
                                                                      timeout=40)
                    self.assertEqual(result.returncode, 255, result.stdout + result.stderr)
                    self.assertIn(row["message"], result.stderr)
                    self.assertNotIn("Attempt count", result.stdout, "no retry")
                    self.assertNotIn("USB Redirection session ended", result.stdout)
                    self.assertEqual(usb_show(self.peers, self.port)["Enabled State"], "Disabled")
        finally:
            if os.path.exists(config_file):
                os.remove(config_file)
            with open(home_file, "w") as f:
                f.write(trusted)
            os.chmod(home_file, 0o644)
            os.chown(home_file, 0, 0)

    def start_words(self, *extra):
        return [*self.options(), *extra, "-t", "usbredirection[0]", "startusbr", self.image]

    def test_the_end_of_the_input_ends_the_session(self):
        # No firmware listens: the session would retry for a minute or more.
        # It ends at once, and as a failure: no session was ever open.
        result = self.peers.run_vantrel(self.start_words(), stdin="", timeout=30)
        self.assertEqual(result.returncode, 255, result.stdout + result.stderr)
        self.assertIn("Error: no USB redirection session was opened: ", result.stderr)
        self.assertNotIn("USB Redirection session ended.", result.stdout)
        self.assertNotIn("Maximum connection attempts reached", result.stdout)
        self.assertEqual(usb_show(self.peers, self.port)["Enabled State"], "Disabled")

    def test_the_end_of_the_input_ends_a_serving_session_as_a_success_in_text_and_json(self):
        # The tunnel is up and the firmware holds it: nothing but the input's end stops the session.
        request = json.dumps({**login_json(self.port), "t": "usbredirection[0]", "Commands": ["startusbr", self.image]})
        for mode, args, first_line in (("text", self.start_words(), ""), ("JSON, -jdo", ["-jdo"], request + "\n")):
            with self.subTest(mode):
                emulator = self.peers.start_emulator(len(self.data))
                session = self.peers.vantrel_process(args)
                session.stdin.write(first_line)
                session.stdin.flush()
                report = usbr_peers.read_line_with(emulator.stdout, "{", 60)
                self.assertIsNotNone(report, "the emulator got no session")
                self.assertTrue(json.loads(report)["ok"], report)
                try:
                    out, err = session.communicate(timeout=30)
                except subprocess.TimeoutExpired:
                    session.kill()
                    self.fail("the session ran on after its input ended: " + "".join(session.communicate()))
                self.assertEqual(session.returncode, 0, out + err)
                if args == ["-jdo"]:
                    [answer] = usbr_peers.json_documents(self, out)
                    self.assertEqual(answer["ErrorCode"], 0, answer)
                    self.assertIn("Do you want to terminate[Y/N]:", err)
                else:
                    self.assertIn("USB Redirection session ended.", out)
                self.assertEqual(usb_show(self.peers, self.port)["Enabled State"], "Disabled")
                emulator.wait(timeout=10)

    def test_a_stop_after_attempts_that_never_opened_a_session_fails_with_the_last_reason(self):
        # The host key is right, but sshd cannot reach the redirection port
        # (no firmware listens there): every attempt's channel is refused.
        session = self.peers.vantrel_process(self.start_words())
        # Each attempt's dot and count share a line.
        if session.line_with(".Attempt count: 2", 60) is None:
            session.kill()
            self.fail("no second attempt: " + "".join(session.communicate(timeout=10)))
        out, err = session.communicate("y\n", timeout=30)
        self.assertEqual(session.returncode, 255, out + err)
        self.assertIn("Exiting USB from user choice.", out)
        self.assertIn("Error: no USB redirection session was opened: the SSH server at 127.0.0.2:2022 opened no "
                      "tunnel to the redirection port", err)
        self.assertNotIn("USB Redirection session ended.", out)
        self.assertEqual(usb_show(self.peers, self.port)["Enabled State"], "Disabled")

    def test_a_session_that_never_connects_fails(self):
        result = self.peers.run_vantrel_holding_input(self.start_words(), timeout=240)
        self.assertEqual(result.returncode, 255, result.stdout + result.stderr)
        self.assertIn("Attempt count: 60", result.stdout)
        self.assertIn("Maximum connection attempts reached. Exiting session.", result.stdout)
        self.assertEqual(usb_show(self.peers, self.port)["Enabled State"], "Disabled")

    def test_an_interrupted_session_leaves_the_access_point_disabled(self):
        def interrupt(sig):
            def act(process, out_path):
                deadline = time.monotonic() + 60
                while time.monotonic() < deadline and process.poll() is None:
                    with open(out_path) as f:
                        if "Do you want to terminate[Y/N]:" in f.read():
                            break
                    time.sleep(0.1)
                self.assertEqual(usb_show(self.peers, self.port)["Enabled State"], "Enabled but Offline")
                process.send_signal(sig)
            return act

        for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal.Signals(sig).name):
                result = self.peers.run_vantrel_holding_input(self.start_words(), timeout=30, until=interrupt(sig))
                self.assertEqual(result.returncode, -sig, result.stdout + result.stderr)
                self.assertNotIn("USB Redirection session ended.", result.stdout)
                self.assertEqual(usb_show(self.peers, self.port)["Enabled State"], "Disabled")

    def test_startvmr_serves_the_image_at_the_url_written_into_access_info(self):
        session = self.peers.vantrel_process([*self.options(), "-t", "usbredirection[0]", "startvmr", self.image,
                                              "TRUE"])
        line = session.line_with("Serving ", 30)
        self.assertIsNotNone(line, session.communicate()[1] if session.poll() is not None else "no serving line")
        shown = usb_show(self.peers, self.port)
        url = shown["Access URI"]
        # Our address towards the system, the bound port, 128 random bits, the path with its blank encoded.
        self.assertRegex(url, r"^http://127\.0\.0\.\d+:[1-9]\d*/[0-9a-f]{32}" +
                         re.escape(self.image.replace(" ", "%20")) + "$")
        self.assertEqual(shown["Enabled State"], "Enabled but Offline")
        fetched = self.peers.run(["curl", "-sf", url])
        self.assertEqual(fetched.returncode, 0)
        self.assertEqual(hashlib.sha256(fetched.stdout).hexdigest(), hashlib.sha256(self.data).hexdigest())

        out, err = session.communicate("\n", timeout=30)
        self.assertEqual(session.returncode, 0, out + err)
        self.assertNotEqual(self.peers.run(["curl", "-sf", url]).returncode, 0, "served only while the command runs")
        disabled = self.peers.run_vantrel([*self.options(), "-t", "usbredirection[0]", "disable"])
        self.assertIn("USB Redirection Service is Disabled Successfully", disabled.stdout)

    def test_json_starts_write_nothing_but_json_on_standard_output(self):
        # startvmr from a request line (-jdo): the answer, then the image is
        # served until the next line, said on standard error.
        serving = self.peers.vantrel_process(["-jdo"])
        serving.stdin.write(json.dumps({**login_json(self.port), "t": "usbredirection[0]",
                                        "Commands": ["startvmr", self.image, "true"]}) + "\n")
        serving.stdin.flush()
        self.assertIsNotNone(serving.line_with("Serving http://", 30, stream="err"), "no serving line")
        out, err = serving.communicate("\n", timeout=30)
        self.assertEqual(serving.returncode, 0, out + err)
        [answer] = usbr_peers.json_documents(self, out)
        self.assertEqual(answer["ErrorCode"], 0, answer)
        self.peers.run_vantrel([*self.options(), "-t", "usbredirection[0]", "disable"])

        # startusbr with no firmware behind the redirection port: its steps,
        # prompt and attempts all go to standard error.
        request = os.path.join(self.peers.tmp, "startusbr-request.json")
        with open(request, "w") as f:
            json.dump({**login_json(self.port), "t": "usbredirection[0]", "Commands": ["startusbr", self.image]}, f)
        session = self.peers.vantrel_process(["-ji", request])
        if session.line_with(".Attempt count: 2", 60, stream="err") is None:
            session.kill()
            self.fail("no second attempt on standard error: " + "".join(session.communicate(timeout=10)))
        session.send_signal(signal.SIGTERM)
        out, err = session.communicate(timeout=30)
        usbr_peers.json_documents(self, out)
        for text in ("[1/2] Enabling USBR SAP ...", "Do you want to terminate[Y/N]:"):
            self.assertIn(text, err)
        self.assertEqual(usb_show(self.peers, self.port)["Enabled State"], "Disabled")

    def test_startvmr_image_server_refuses_malformed_ranges_and_probes_and_is_not_held_by_slow_readers(self):
        session = self.peers.vantrel_process([*self.options(), "-t", "usbredirection[0]", "startvmr", self.image,
                                              "TRUE"])
        line = session.line_with("Serving ", 30)
        self.assertIsNotNone(line, "no serving line")
        url = usb_show(self.peers, self.port)["Access URI"]
        clients = self.peers.run([sys.executable, "-c", HOSTILE_IMAGE_CLIENTS, url], timeout=120)
        self.assertEqual(clients.returncode, 0, clients.stderr)
        seen = json.loads(clients.stdout)
        # Refused as RFC 9110's Range grammar does not allow them; no byte of the image follows.
        for malformed in ("0x10-0x20", "+1-2", "1-2 NUL"):
            self.assertEqual(seen[malformed], ["416", ""], malformed)
        self.assertEqual(seen["10-19"], ["206", self.data[10:20].hex()])
        # Only the URL written into AccessInfo names the image.
        self.assertEqual(seen["no secret"], ["404", ""])
        self.assertEqual(seen["another secret"], ["404", ""])
        # Nothing tells a prober how much of the secret the start of a line
        # matched: each first character, and a right and a wrong 8-character
        # start, wait alike for the line's end and get 404 then.
        self.assertEqual(seen["probes"], {prefix: ["", "404"] for prefix in seen["probes"]})
        self.assertEqual(len(seen["probes"]), 18)
        # A good GET from another address is served while one address holds what it can.
        self.assertTrue(seen["20 never reading"])
        self.assertTrue(seen["16 reading 2 KiB now and then"])
        out, err = session.communicate("\n", timeout=30)
        self.assertEqual(session.returncode, 0, out + err)
        self.peers.run_vantrel([*self.options(), "-t", "usbredirection[0]", "disable"])

    def test_startvmr_that_cannot_serve_its_image_says_so_on_the_console(self):
        # No session has put its sink in place yet: the service's line comes
        # through the streams' own console sink.
        missing = os.path.join(self.peers.tmp, "no such disk.iso")
        result = self.peers.run_vantrel([*self.options(), "-t", "usbredirection[0]", "startvmr", missing, "true"])
        self.assertIn("Failed to launch tessily install service\n", result.stderr)
        self.assertIn("Error: Failure returned for USB Redirection", result.stdout + result.stderr)
        self.assertNotEqual(result.returncode, 0)
        self.assertNotIn("Serving ", result.stdout)

    def test_mediaredirection_show_enable_disable(self):
        shown = self.peers.run_vantrel([*self.options(), "-t", "mediaredirection[0]", "show"])
        self.assertEqual(shown.returncode, 0, shown.stderr)
        self.assertIn("Media Redirection Instance 0", shown.stdout)
        self.assertIn("Connection Mode", shown.stdout)
        self.assertNotIn("Media Name", shown.stdout)
        for word, message, state in (("enable", "Session activated successfully", "Enabled"),
                                     ("disable", "Session disabled successfully", "Disabled")):
            changed = self.peers.run_vantrel([*self.options(), "-t", "mediaredirection[0]", word])
            self.assertIn(message, changed.stdout)
            self.assertEqual(changed.returncode, 0)
            record = json.loads(self.json_request({"t": "mediaredirection[0]", "Commands": ["show"]}).stdout)
            self.assertEqual(record["EnabledState"], state)
        self.assertEqual(record["Name"], "MediaRedirection")
        self.assertEqual(record["OperationalStatus"], "N/A")
        self.assertNotIn("MediaName", record)
        wrong = self.peers.run_vantrel([*self.options(), "-t", "mediaredirection[0]", "Enable"])
        self.assertEqual(wrong.returncode, 255)
        self.assertIn("Invalid command 'Enable'", wrong.stdout + wrong.stderr)

    def test_interactive_connect_writes_a_url_and_disconnect_finds_none_enabled(self):
        url = "http://images.example/os/disk.ISO"
        connect = self.peers.run_vantrel([*self.options(), "usbredirection", "connect"], stdin="0\nn\n%s\n" % url)
        self.assertEqual(connect.returncode, 0, connect.stdout + connect.stderr)
        for text in ("USB Redirection Instance 0", "Choose valid instance number from the above list : ",
                     "Using Integrated Web Server(Y/N) : ",
                     "USB Redirection Configuration has been successfully completed"):
            self.assertIn(text, connect.stdout)
        shown = usb_show(self.peers, self.port)
        self.assertEqual(shown["Access URI"], url)
        # Enabled but Offline is not Enabled: nothing to disconnect.
        none = self.peers.run_vantrel([*self.options(), "usbredirection", "disconnect"], stdin="0\n")
        self.assertIn("No USB Redirection Service is currently enabled", none.stdout)
        self.peers.run_vantrel([*self.options(), "-t", "usbredirection[0]", "disable"])
        self.assertEqual(usb_show(self.peers, self.port)["Enabled State"], "Disabled")

    def test_json_requests_that_fail_are_failures(self):
        for words, message in ((["usbredirection", "disconnect", "0"],
                                "No USB Redirection Service is currently enabled."),
                               (["usbredirection", "connect", "0", "y"], "Invalid arguments")):
            result = self.json_request({"Commands": words})
            self.assertIn(message, result.stdout)
            self.assertNotEqual(result.returncode, 0, result.stdout)


if __name__ == "__main__":
    unittest.main()
