"""The discover command of the real program against a small network: DASH
simulators on three addresses of the loopback range, each serving
WS-Management and the presence ping on one shared port number."""
import contextlib
import http.server
import json
import os
import socket
import tempfile
import threading
import unittest

import private_network
from dashsim_run import PASSWORD, USER, simulator
from vantrel_run import run

# Addresses of their own, away from those of the other tests' simulators.
NETWORK = "127.0.%d." % (40 + os.getpid() % 50)
HOSTS = [NETWORK + str(last) for last in (11, 12, 13)]


def shared_free_port(hosts):
    """A port number free for TCP and UDP on every host a moment ago."""
    for _ in range(20):
        with socket.socket() as probe:
            probe.bind((hosts[0], 0))
            port = probe.getsockname()[1]
        try:
            for host in hosts:
                for kind in (socket.SOCK_STREAM, socket.SOCK_DGRAM):
                    with socket.socket(socket.AF_INET, kind) as s:
                        s.bind((host, port))
            return port
        except OSError:
            continue
    raise RuntimeError("no port free on every host")


@contextlib.contextmanager
def identify_peer(status, body, headers=()):
    """A host that accepts every connection and answers every POST with
    `status`, `headers` and `body`; yields its port and the list of requests,
    each a dict of its header fields."""
    requests = []

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_POST(self):
            self.rfile.read(int(self.headers.get("Content-Length", 0)))
            requests.append(dict(self.headers))
            self.send_response(status)
            for name, value in headers:
                self.send_header(name, value)
            self.send_header("Content-Type", "application/soap+xml;charset=UTF-8")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *_):
            pass

    server = http.server.ThreadingHTTPServer((NETWORK + "21", 0), Handler)
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        yield server.server_address[1], requests
    finally:
        server.shutdown()
        server.server_close()


class DiscoverTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # The simulators bind the port the test found free on each host.
        private_network.enter_or_skip()
        cls.stack = contextlib.ExitStack()
        cls.port = shared_free_port(HOSTS)
        for host in HOSTS:
            # The last one is a plain ASF responder: found all the same.
            extra = ["--rmcp-no-dash"] if host == HOSTS[-1] else []
            cls.stack.enter_context(simulator("--host", host, "--port", str(cls.port),
                                              "--rmcp-port", str(cls.port), *extra))
        cls.tmp = cls.stack.enter_context(tempfile.TemporaryDirectory())

    @classmethod
    def tearDownClass(cls):
        cls.stack.close()

    def discover(self, *words, start=HOSTS[0], end=HOSTS[-1]):
        return run("-s", start, "-e", end, "-p", str(self.port), "-S", "http", *words)

    def json_discover(self, request):
        path = os.path.join(self.tmp, "in.json")
        with open(path, "w") as f:
            json.dump(request, f)
        result = run("-ji", path)
        return result, json.loads(result.stdout)

    def test_text_lists_the_systems_in_address_order(self):
        result = self.discover("discover")
        self.assertEqual(result.returncode, 0, result.stderr)
        checks = "".join("Checking %s ...\n" % host for host in HOSTS)
        listed = "".join("\t    %d. %s:%d\n" % (n, host, self.port) for n, host in enumerate(HOSTS, 1))
        self.assertEqual(result.stdout, "\n" + checks + "\nDASH system(s) discovered:\n" + listed + "\n")

    def test_info_shows_the_identity(self):
        result = self.discover("discover", "info", start=HOSTS[1], end=HOSTS[1])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("\nDASH system(s) discovered:\n\t%s:%d\n\t\tDASH Version       : 1.2.0\n"
                      "\t\tProduct Vendor     : Norvex Systems\n"
                      "\t\tProduct Version    : DASH simulator 1.0\n" % (HOSTS[1], self.port),
                      result.stdout)

    def test_verbose_tells_the_ping_outcome(self):
        result = run("-h", HOSTS[-1], "-p", str(self.port), "-S", "http", "-v", "2", "discover")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("Received RMCP Response\nDASH bit not set in RMCP\n"
                      "No RMCP response, trying wsman identify\n", result.stdout)
        self.assertIn("\t%s:%d" % (HOSTS[-1], self.port), result.stdout)

    def test_credentials_go_to_every_address_and_never_show(self):
        log = os.path.join(self.tmp, "log.txt")
        result = run("-s", HOSTS[0], "-e", HOSTS[-1], "-p", str(self.port), "-S", "http", "-u", USER,
                     "-P", PASSWORD, "-v", "2", "discover", env={"VANTREL_DEBUG_OUTPUT": log})
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("\t    3. %s:%d\n" % (HOSTS[-1], self.port), result.stdout)
        with open(log) as f:
            logged = f.read()
        self.assertNotIn(PASSWORD, result.stdout + result.stderr)
        self.assertNotIn(PASSWORD, logged)

    def test_json_gives_the_records(self):
        result, document = self.json_discover({"s": HOSTS[0], "e": HOSTS[-1], "p": [str(self.port)],
                                               "S": ["http"], "Commands": ["discover", "info"]})
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(document["@odata.type"], "#DiscoveryCollection.v1_0_0.DiscoveryCollection")
        members = document["Members"]
        self.assertEqual([m["HostName"] for m in members], HOSTS)
        for member in members:
            self.assertTrue(member["Discovered"])
            self.assertFalse(member["Cloud"])
            self.assertEqual(member["DashPort"], self.port)
            self.assertEqual(member["Info"]["DASHVersion"], "1.2.0")
            self.assertEqual(len(member["Info"]["SecurityProfile"]), 2)

    def json_documents(self, request):
        """The run of `request` and its standard output decoded as a stream of JSON documents."""
        path = os.path.join(self.tmp, "in.json")
        with open(path, "w") as f:
            json.dump(request, f)
        result = run("-ji", path)
        decoder, text, documents = json.JSONDecoder(), result.stdout.strip(), []
        while text:
            document, end = decoder.raw_decode(text)
            documents.append(document)
            text = text[end:].lstrip()
        return result, documents

    def test_json_port_as_one_text_or_number_is_the_port_probed(self):
        # docs/json.md: "p" may be a text or a whole number, as well as an array.
        for name, port in (("text", str(self.port)), ("number", self.port), ("array", [str(self.port)])):
            with self.subTest(name):
                result, documents = self.json_documents({"h": HOSTS[1], "p": port, "Commands": ["discover"]})
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(len(documents), 1, result.stdout)
                self.assertEqual([(m["HostName"], m["Discovered"], m["DashPort"]) for m in documents[0]["Members"]],
                                 [(HOSTS[1], True, self.port)])
        # A port that cannot be probed fails the discovery with its reason; it
        # never reads as "not found". Port 0 is no exception.
        refused = {"ErrorCode": 1, "ErrorMessage": "Invalid port number", "VerboseMessage": ""}
        for port in ("6a4", "+664", "664 ", "000664", "70000", -1, 0, "0", "000"):
            with self.subTest(port=port):
                result, documents = self.json_documents({"h": HOSTS[1], "p": port, "Commands": ["discover"]})
                self.assertEqual(result.returncode, 255, result.stdout)
                self.assertEqual(documents, [refused], result.stdout)

    def test_bad_range_and_port_fail(self):
        cases = [
            (("-s", NETWORK + "300", "-e", HOSTS[0]), "Error: Invalid IP Address"),
            (("-s", HOSTS[1], "-e", HOSTS[0]), "Error: End IP should be greater than Start IP Address"),
        ]
        for options, message in cases:
            with self.subTest(options=options):
                result = run(*options, "-p", str(self.port), "discover")
                self.assertEqual(result.returncode, 255)
                self.assertIn(message, result.stderr)
                self.assertNotIn("Checking", result.stdout)
        refused = run("-s", HOSTS[0], "-e", HOSTS[0], "-p", "6a4", "discover")
        self.assertEqual(refused.returncode, 255)
        self.assertIn("Invalid port number", refused.stdout + refused.stderr)
        _, document = self.json_discover({"s": HOSTS[0], "e": HOSTS[0], "p": ["6a4"], "Commands": ["discover"]})
        self.assertEqual(document["ErrorMessage"], "Invalid port number")

    def test_an_awake_host_with_a_broken_identify_is_asked_once(self):
        # The wake-up waits are for a host that does not accept the
        # connection; one that answers is awake and would answer the same.
        nothing = "\nNo system was identified as DASH capable."
        challenge = ("WWW-Authenticate", 'Digest realm="dash", nonce="n0", qop="auth", algorithm=MD5')
        cases = [
            {"name": "not well-formed XML", "status": 200, "body": b"<s:Envelope><s:Body>", "shown": nothing},
            {"name": "empty reply", "status": 200, "body": b"", "shown": nothing},
            {"name": "refused login", "status": 401, "body": b"", "headers": [challenge],
             "login": ("-u", USER, "-P", "wrong"), "shown": nothing},
            # A reply that is no SOAP fault fails with CIM status 1: reported.
            {"name": "server error page", "status": 500, "body": b"<html>busy</html>",
             "shown": "Error: CIM Error", "exit": 255},
        ]
        for case in cases:
            with self.subTest(case["name"]):
                with identify_peer(case["status"], case["body"], case.get("headers", ())) as (port, requests):
                    result = run("-h", NETWORK + "21", "-p", str(port), "-S", "http", *case.get("login", ()),
                                 "discover")
                self.assertIn(case["shown"], result.stdout + result.stderr)
                self.assertEqual(result.returncode, case.get("exit", 0), result.stderr)
                attempts = [r for r in requests if "Authorization" not in r]
                self.assertEqual(len(attempts), 1, requests)

if __name__ == "__main__":
    unittest.main()
