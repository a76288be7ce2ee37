"""The event viewer (listenevents) typed into a real terminal (tmux): the URI and prompts, events POSTed with
curl and shown as alert records, bad requests answered while the viewer keeps serving, HTTPS with a certificate
from the certs folder (checked with curl and openssl s_client), an indication of the simulator delivered through
a subscription made with the indication command, alerts sent through the relay (stunnel in front of the relay's
alert side) and Q ending the viewer with exit code 0."""
import json
import os
import shlex
import shutil
import socket
import ssl
import subprocess
import tempfile
import time
import unittest
import urllib.request

import private_network
from alert_relay import AlertRendezvous, read_head
from dashsim_run import login_options, simulator
from lumikon_run import wait_until
from test_menus import Terminal
from test_relay_certs import Certificates, Installation, Relay, free_port, missing, wait_for_port
from vantrel_run import VANTREL, run

ALL_CLASSES = "http://schemas.dmtf.org/wbem/wscim/1/*"
RULE = "-" * 80
START = "Press 'Enter' to start receiving events...."
SOAP = "application/soap+xml;charset=UTF-8"


def event(properties, ack=False, action="http://schemas.dmtf.org/wbem/wsman/1/wsman/Event"):
    """A pushed WS-Management event whose Body carries `properties` (XML text)."""
    return ('<?xml version="1.0" encoding="UTF-8"?>'
            '<s:Envelope xmlns:s="http://www.w3.org/2003/05/soap-envelope" '
            'xmlns:wsa="http://schemas.xmlsoap.org/ws/2004/08/addressing" '
            'xmlns:wsman="http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd">'
            '<s:Header><wsa:To>http://127.0.0.1/eventsink</wsa:To><wsa:Action>%s</wsa:Action>'
            '<wsa:MessageID>uuid:4d2f-ev</wsa:MessageID>%s</s:Header>'
            '<s:Body><p:CIM_AlertIndication xmlns:p="urn:alert">%s</p:CIM_AlertIndication></s:Body></s:Envelope>'
            % (action, "<wsman:AckRequested/>" if ack else "", properties))


def curl(url, body, *extra, method="POST", content_type=SOAP):
    """curl's raw reply (head and body) as text; curl's exit code."""
    result = subprocess.run(["curl", "-s", "-i", "-k", "--max-time", "20", "-X", method, "-H",
                             "Content-Type: " + content_type, "--data-binary", "@-", *extra, url],
                            input=body.encode(), capture_output=True, timeout=30)
    return result.stdout.decode("utf-8", "replace"), result.returncode


def ports_in_time_wait():
    """The local ports of the IPv4 TCP connections in TIME-WAIT."""
    with open("/proc/net/tcp") as table:
        rows = [line.split() for line in table.readlines()[1:]]
    return {int(row[1].rsplit(":", 1)[1], 16) for row in rows if row[3] == "06"}


class ViewerTerminal(Terminal):
    """The event viewer of `binary` in a terminal, with its own registry file when given."""

    def __init__(self, *args, binary=VANTREL, registry=None):
        self.server = "vantrel-listen-%d-%d" % (os.getpid(), time.monotonic_ns())
        registry = registry or os.environ.get("VANTREL_REGISTRY_FILE", "")
        command = "cd %s && env VANTREL_REGISTRY_FILE=%s %s; echo '[menu exit '$?']'; sleep 600" % (
            shlex.quote(os.path.dirname(binary)), shlex.quote(registry),
            " ".join(shlex.quote(a) for a in (binary, *args)))
        self.tmux("-f", "/dev/null", "new-session", "-d", "-x", "200", "-y", "50", "-s", "menu", command)
        self.tmux("set-option", "-t", "menu", "history-limit", "50000")

    def start(self, port):
        """Presses Enter at the start prompt and waits until the sink accepts on `port`."""
        self.wait_for(START)
        self.type("")
        self.wait_for("DASH Event viewer")
        if not wait_for_port(port):
            raise AssertionError("the sink never listened; the screen:\n" + self.screen())


@unittest.skipIf(missing("tmux", "curl", "openssl"), "tmux, curl and openssl are needed (scripts/install-deps)")
class ListenEventsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # The viewer binds the ports the test found free, after its own check that they are.
        private_network.enter_or_skip()
        cls.tmp = tempfile.TemporaryDirectory()
        cls.install = Installation(os.path.join(cls.tmp.name, "install"))
        key, cert = os.path.join(cls.tmp.name, "k.pem"), os.path.join(cls.tmp.name, "c.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
                        "-subj", "/CN=127.0.0.1", "-days", "2", "-keyout", key, "-out", cert],
                       check=True, capture_output=True)
        cls.certificate = os.path.join(cls.install.root, "certs", "cert.pem")
        with open(cls.certificate, "w") as out:
            for part in (cert, key):
                with open(part) as f:
                    out.write(f.read())
        os.chmod(cls.certificate, 0o600)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def viewer(self, *args, install=None):
        terminal = ViewerTerminal(*args, binary=install.binary if install else VANTREL,
                                  registry=install.registry if install else None)
        self.addCleanup(terminal.close)
        return terminal

    def test_http_events_are_shown_and_bad_requests_answered(self):
        port = free_port()
        dump = os.path.join(self.tmp.name, "dump.txt")
        terminal = self.viewer("-v", "2", "-o", dump, "-p", str(port), "listenevents")
        shown = terminal.wait_for(START)
        self.assertIn("Press 'Q' & 'Enter' at any time to quit event viewer\n", shown)
        self.assertRegex(shown, r"Events URI: http://[0-9.]+:%d/eventsink\n" % port)
        terminal.start(port)
        url = "http://127.0.0.1:%d/eventsink" % port

        reply, _ = curl(url, event("<p:MessageID>PLAT0002</p:MessageID><p:SystemName>desk</p:SystemName>"
                                   "<p:Description>tab&#9;here \u009b[31mred</p:Description>", ack=True))
        head, _, body = reply.partition("\r\n\r\n")
        head += "\r\n"
        self.assertTrue(head.startswith("HTTP/1.1 200 OK\r\nServer: eventsink/1.0\r\n"), reply)
        self.assertIn("Content-Length: %d\r\n" % len(body.encode()), head)
        self.assertIn("<wsa:Action>http://schemas.dmtf.org/wbem/wsman/1/wsman/Ack</wsa:Action>", body)
        self.assertIn("<wsa:RelatesTo>uuid:4d2f-ev</wsa:RelatesTo>", body)
        shown = terminal.wait_for(RULE)
        self.assertIn("Description               - tab\\x09here \\x9b[31mred\n"
                      "Message                   - The Package was opened.\n"
                      "MessageID                 - PLAT0002\n"
                      "SystemName                - desk\n" + RULE, shown)

        good = event("<p:MessageID>PLAT0013</p:MessageID>")
        for name, args, status in (("GET", dict(method="GET"), "405 POST method supported only"),
                                   ("text/xml", dict(content_type="text/xml"), "415 Unsupported content type")):
            with self.subTest(name):
                reply, _ = curl(url, good, **args)
                self.assertEqual(reply, "HTTP/1.1 %s\r\nServer: eventsink/1.0\r\nContent-Length: 0\r\n\r\n" % status)
        reply, _ = curl(url, "<s:Envelope><broken>")
        self.assertEqual(reply, "HTTP/1.1 400 Bad Request\r\nServer: eventsink/1.0\r\nContent-Length: 0\r\n\r\n")
        terminal.wait_for("Malformed packet received from 127.0.0.1. Continuing to listen for events...")
        # Beyond the body limit the sender is told so, and the viewer serves on.
        reply, code = curl(url, "<a>" + "x" * (2 << 20) + "</a>")
        self.assertEqual((reply, code), (
            "HTTP/1.1 413 Payload Too Large\r\nServer: eventsink/1.0\r\nContent-Length: 0\r\nConnection: close\r\n\r\n", 0))
        # A sender that stalls in its header keeps no one else waiting.
        with socket.create_connection(("127.0.0.1", port)) as stalled:
            stalled.sendall(b"POST /eventsink HTTP/1.1\r\nContent-Ty")
            reply, _ = curl(url, good)
            self.assertEqual(reply, "HTTP/1.1 200 OK\r\nServer: eventsink/1.0\r\nContent-Length: 0\r\n\r\n")
        terminal.wait_for("The LAN has been connected.")
        self.assertEqual(terminal.screen().count(RULE), 2)

        terminal.type("x")
        terminal.type("Q")
        self.assertEqual(terminal.exit_code(), 0)
        with open(dump) as f:
            dumped = f.read()
        self.assertEqual(dumped.count("-" * 44 + "\nIncoming Event from 127.0.0.1 (HTTP):\n<?xml"), 2)

    def test_https_with_the_certificate_of_the_certs_folder(self):
        # Both receivers at once (-l): two listener threads on one loop.
        http_port, port = free_port(), free_port()
        terminal = self.viewer("-l", "http:%d,https:%d" % (http_port, port), "listenevents", install=self.install)
        shown = terminal.wait_for(START)
        self.assertRegex(shown, r"Events URI: http://[0-9.]+:%d/eventsink\nEvents URI: https://[0-9.]+:%d/eventsink\n"
                         % (http_port, port))
        terminal.start(port)
        self.assertTrue(wait_for_port(http_port))
        terminal.wait_for("eventsink: binding https on 127.0.0.1:%d" % port)
        reply, _ = curl("https://127.0.0.1:%d/eventsink" % port, event("<p:MessageID>PLAT0001</p:MessageID>"))
        self.assertEqual(reply, "HTTP/1.1 200 OK\r\nServer: eventsink/1.0\r\nContent-Length: 0\r\n\r\n")
        terminal.wait_for("Memory Init Exit.")
        reply, _ = curl("http://127.0.0.1:%d/eventsink" % http_port, event("<p:MessageID>PLAT0013</p:MessageID>"))
        self.assertEqual(reply, "HTTP/1.1 200 OK\r\nServer: eventsink/1.0\r\nContent-Length: 0\r\n\r\n")
        terminal.wait_for("The LAN has been connected.")

        def s_client(*args):
            return subprocess.run(["openssl", "s_client", "-connect", "127.0.0.1:%d" % port, *args],
                                  input=b"", capture_output=True, timeout=30)

        modern = s_client("-tls1_2")
        self.assertEqual(modern.returncode, 0, modern.stderr)
        self.assertIn(b"Protocol  : TLSv1.2", modern.stdout)
        old = s_client("-tls1_1", "-cipher", "DEFAULT:@SECLEVEL=0")
        self.assertNotEqual(old.returncode, 0)
        self.assertIn(b"alert protocol version", old.stderr)
        terminal.type("q")
        self.assertEqual(terminal.exit_code(), 0)

    def test_https_alone_with_s_https(self):
        port = free_port()
        terminal = self.viewer("-S", "https", "-p", str(port), "listenevents", install=self.install)
        self.assertRegex(terminal.wait_for(START), r"Events URI: https://[0-9.]+:%d/eventsink\n" % port)
        terminal.start(port)
        reply, _ = curl("https://127.0.0.1:%d/eventsink" % port, event("<p:MessageID>PLAT0202</p:MessageID>"),
                        "--tlsv1.3")
        self.assertEqual(reply, "HTTP/1.1 200 OK\r\nServer: eventsink/1.0\r\nContent-Length: 0\r\n\r\n")
        shown = terminal.wait_for("The Log is full.")
        self.assertNotIn("binding http on", shown)
        terminal.type("Q")
        self.assertEqual(terminal.exit_code(), 0)

    def test_an_indication_of_the_simulator_reaches_the_viewer(self):
        with simulator() as sim_port:
            port = free_port()
            terminal = self.viewer("-p", str(port), "listenevents")
            terminal.start(port)
            sink = "http://127.0.0.1:%d/eventsink" % port
            result = run(*login_options(sim_port), "indication", "dynamicsubscribe", sink, "pushack", "0", "CQL",
                         "SELECT * FROM CIM_AlertIndication", ALL_CLASSES)
            self.assertEqual(result.stdout.strip(), "Event subscribed successfully", result.stderr)
            request = urllib.request.Request("http://127.0.0.1:%d/dashsim/send-indication" % sim_port, data=b"{}",
                                             method="POST")
            with urllib.request.urlopen(request, timeout=10) as answer:
                self.assertEqual(json.loads(answer.read()), {"queued": 1})
            shown = terminal.wait_for("Fan 0 speed below the non-critical threshold")
            self.assertIn("MessageID                 - PLAT0001\n", shown)
            self.assertIn("Description               - Fan failure predicted\n", shown)
            terminal.type("q")
            self.assertEqual(terminal.exit_code(), 0)

    def test_the_viewer_starts_again_at_once_on_the_port_of_one_that_received_an_event(self):
        port = free_port()
        first = self.viewer("-p", str(port), "listenevents")
        first.start(port)
        body = event("<p:MessageID>PLAT0013</p:MessageID>").encode()
        # The sender keeps its connection: the viewer's end closes first when
        # it quits, and stays in TIME-WAIT on the listening port.
        with socket.create_connection(("127.0.0.1", port)) as sender:
            sender.sendall(b"POST /eventsink HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: %s\r\n"
                           b"Content-Length: %d\r\n\r\n%s" % (SOAP.encode(), len(body), body))
            self.assertTrue(sender.recv(4096).startswith(b"HTTP/1.1 200 OK\r\n"))
            first.wait_for("The LAN has been connected.")
            first.type("q")
            self.assertEqual(first.exit_code(), 0)
        self.assertTrue(wait_until(lambda: port in ports_in_time_wait(), 5), "no connection waits on the port")

        again = self.viewer("-p", str(port), "listenevents")
        again.start(port)
        reply, _ = curl("http://127.0.0.1:%d/eventsink" % port, event("<p:MessageID>PLAT0202</p:MessageID>"))
        self.assertEqual(reply, "HTTP/1.1 200 OK\r\nServer: eventsink/1.0\r\nContent-Length: 0\r\n\r\n")
        again.wait_for("The Log is full.")
        again.type("q")
        self.assertEqual(again.exit_code(), 0)

    def test_heartbeat_mode_shows_heartbeats_without_a_prompt(self):
        port = free_port()
        viewer = subprocess.Popen([VANTREL, "-heartbeat", "-p", str(port), "listenevents"], stdin=subprocess.DEVNULL,
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, cwd=os.path.dirname(VANTREL))
        self.addCleanup(viewer.stdout.close)
        self.addCleanup(viewer.wait)
        self.addCleanup(viewer.kill)
        self.assertTrue(wait_for_port(port))
        heartbeat = event("", action="http://schemas.dmtf.org/wbem/wsman/1/wsman/Heartbeat")
        self.assertEqual(curl("http://127.0.0.1:%d/eventsink" % port, heartbeat)[0],
                         "HTTP/1.1 200 OK\r\nServer: eventsink/1.0\r\nContent-Length: 0\r\n\r\n")
        lines = [""]
        while lines[-1] != RULE + "\n":
            lines.append(viewer.stdout.readline().decode())
            if not lines[-1]:
                break
        shown = "".join(lines)
        self.assertIn("Heartbeat mode (-heartbeat): listener starts immediately and shows Heartbeats.\n"
                      "Send SIGINT / kill the process to stop.\n\n\t\t\t\tDASH Event viewer\n", shown)
        self.assertIn("AlertType                 - HeartBeat\nSystemName                - 127.0.0.1\n" + RULE, shown)
        self.assertIsNone(viewer.poll())

    def test_parsealert_answers_the_properties_as_json(self):
        path = os.path.join(self.tmp.name, "alert.json")

        def parse(alert):
            with open(path, "w") as f:
                # The agent names its system; parsealert itself connects nowhere.
                json.dump({"h": "127.0.0.1", "Commands": ["parsealert", alert]}, f)
            return run("-ji", path)

        result = parse(event('<p:Message>say "hi" \\ now\nnext</p:Message><p:Name>a</p:Name><p:Name>b</p:Name>'
                             '<p:SystemName/>'))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(json.loads(result.stdout),
                         {"Message": 'say "hi" \\ now\nnext', "Name": "b", "SystemName": "0.0.0.0"})
        # A malformed alert fails, with the reason standard error gives as the answer.
        broken = parse("<s:Envelope>")
        self.assertEqual(broken.returncode, 255)
        self.assertEqual(json.loads(broken.stdout), {"ErrorCode": -1, "VerboseMessage": "",
                                                     "ErrorMessage": "Error: Failed to parse event data - malformed "
                                                                     "XML packet"})
        self.assertEqual(broken.stderr, "Error: Failed to parse event data - malformed XML packet\n"
                                        "Malformed packet received from 0.0.0.0. Continuing to listen for events...\n")

    def test_a_certificate_others_may_change_is_refused(self):
        path = self.certificate
        self.addCleanup(os.chown, path, os.geteuid(), os.getegid())
        self.addCleanup(os.chmod, path, 0o600)
        written = "Error: %s holds a private key and may be written by group or others (mode %%s); it is not used: " \
                  "chmod 600 it\n" % path
        rows = [(0o666, None, written % "0666", 255), (0o777, None, written % "0777", 255), (0o620, None, written % "0620", 255),
                (0o644, None, "Warning: %s holds a private key and may be read by group or others (mode 0644): "
                              "chmod 600 it\n" % path, 0)]
        if os.geteuid() == 0:
            rows.append((0o600, 65534, "Error: %s holds a private key and is owned by another user (uid 65534); it is "
                                       "not used\n" % path, 255))
        for mode, owner, errors, started in rows:
            with self.subTest(mode=oct(mode), owner=owner):
                os.chmod(path, mode)
                os.chown(path, owner if owner is not None else os.geteuid(), -1)
                result = self.install.run("-S", "https", "-p", str(free_port()), "listenevents")
                self.assertEqual(result.returncode, 255)
                self.assertEqual(result.stderr, errors)
                # Only a usable certificate gets as far as the start prompt (which ends for want of input).
                self.assertEqual("User terminated listen events" in result.stdout, started == 0, result.stdout)

    def test_refusals_before_the_viewer_starts(self):
        taken = socket.socket()
        taken.bind(("0.0.0.0", 0))
        taken.listen(1)
        self.addCleanup(taken.close)
        busy = taken.getsockname()[1]
        rows = [
            (["listenevents", "now"], None, "vantrel [-p <port>] listenevents"),
            (["-l", "http:8080,https:8080", "listenevents"], "Two ports can't be same 8080\n", ""),
            (["-l", "http:8080,http:8081", "listenevents"], "Ports for both http and https need to be provided. "
             "Example: vantrel -l http:8080,https:8081 listenevents\n", ""),
            (["-S", "https", "listenevents"], "Certicate needed for https\n", ""),
            (["-p", str(busy), "listenevents"], "Port %d is already in use. Please use an unused port.\n" % busy, ""),
            # 0 would bind each receiver to a port of its own that no printed URI names.
            (["-p", "0", "listenevents"], "Invalid port number 0\n", ""),
            (["-p", str(free_port()), "listenevents"], "", "User terminated listen events"),
        ]
        for args, errors, output in rows:
            with self.subTest(args=args):
                result = run(*args)
                self.assertEqual(result.returncode, 255)
                if errors is not None:
                    self.assertEqual(result.stderr, errors)
                self.assertIn(output, result.stdout)


@unittest.skipIf(missing("tmux", "stunnel4", "openssl"), "tmux, stunnel4 and openssl are needed (scripts/install-deps)")
class RelayedAlertsTest(unittest.TestCase):
    """-r: the viewer's alert server registers "<host name>-alerts" at the relay, and an alert a sender sends
    into the relay for that endpoint reaches the viewer's receiver on this computer."""

    @classmethod
    def setUpClass(cls):
        private_network.enter_or_skip()
        cls.tmp = tempfile.TemporaryDirectory()
        folder = cls.tmp.name
        certs = Certificates(folder)
        cls.ca = certs.ca("relay-ca")
        cls.client = certs.client("console", cls.ca)
        cls.rogue_client = certs.client("rogue-console", certs.ca("rogue-ca"))
        cls.rendezvous = AlertRendezvous()
        cls.relay = Relay(folder, "relay", certs.server("relay-server", cls.ca), cls.ca[0], upstream=cls.rendezvous.port)
        cls.endpoint = socket.gethostname() + "-alerts"

    @classmethod
    def tearDownClass(cls):
        cls.relay.close()
        cls.rendezvous.close()
        cls.tmp.cleanup()

    def relay_options(self, client):
        return ["-r", "127.0.0.1", "-rp", str(self.relay.port), "-rc", client[0], "-rk", client[1],
                "-rca", self.ca[0]]

    def send_into_relay(self, endpoint, port, body):
        """A sender with a client certificate of the relay's CA asks the relay for `endpoint`:`port` and posts
        `body` through it; the relay's answer to the CONNECT, and the reply to the POST."""
        context = ssl.create_default_context(cafile=self.ca[0])
        context.load_cert_chain(*self.client)
        with socket.create_connection(("127.0.0.1", self.relay.port), timeout=20) as raw, \
                context.wrap_socket(raw, server_hostname="127.0.0.1") as conn:
            conn.sendall(b"CONNECT %s:%d HTTP/1.1\r\nHost: %s:%d\r\n\r\n" % (endpoint.encode(), port,
                                                                             endpoint.encode(), port))
            answer, early = read_head(conn)
            if not answer or not answer.startswith(b"HTTP/1.1 200 "):
                return answer, b""
            conn.sendall(b"POST /eventsink HTTP/1.1\r\nHost: %s\r\nContent-Type: %s\r\nContent-Length: %d\r\n"
                         b"Connection: close\r\n\r\n%s" % (endpoint.encode(), SOAP.encode(), len(body), body))
            reply = early
            while chunk := conn.recv(4096):
                reply += chunk
            return answer, reply

    def test_an_alert_sent_into_the_relay_is_shown(self):
        port = free_port()
        terminal = ViewerTerminal("-p", str(port), *self.relay_options(self.client), "listenevents")
        self.addCleanup(terminal.close)
        terminal.start(port)
        try:
            socket.create_connection((socket.gethostname(), port), timeout=5).close()
        except OSError as error:
            self.skipTest("the host name %s leads to no address the viewer listens on (%s)"
                          % (socket.gethostname(), error))
        self.assertTrue(self.rendezvous.wait_registered(self.endpoint), "no alert endpoint was registered:\n"
                        + terminal.screen())

        for message_id, text in (("PLAT0202", "The Log is full."), ("PLAT0013", "The LAN has been connected.")):
            with self.subTest(message_id):
                answer, reply = self.send_into_relay(self.endpoint, port,
                                                     event("<p:MessageID>%s</p:MessageID>" % message_id).encode())
                self.assertEqual(answer, b"HTTP/1.1 200 Connection established\r\n\r\n")
                self.assertTrue(reply.startswith(b"HTTP/1.1 200 OK\r\nServer: eventsink/1.0\r\n"), reply)
                shown = terminal.wait_for(text)
                self.assertIn("MessageID                 - %s\n" % message_id, shown)

        # Each alert took its registration; the alert server made a new one for the next.
        self.assertTrue(self.rendezvous.wait_registered(self.endpoint, count=3))

        # Through the relay, nothing of this computer is reached but the viewer's receivers.
        other = socket.create_server(("0.0.0.0", 0))
        self.addCleanup(other.close)
        answer, _ = self.send_into_relay(self.endpoint, other.getsockname()[1], b"")
        self.assertEqual(answer, b"HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n")
        terminal.type("q")
        self.assertEqual(terminal.exit_code(), 0)

    def test_a_relay_that_refuses_the_client_certificate_is_reported(self):
        result = run("-p", str(free_port()), *self.relay_options(self.rogue_client), "listenevents", stdin="\nq\n")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("Warning: the alert server of the relay 127.0.0.1:%d did not start; relayed alerts are not "
                      "received (-v shows why).\n" % self.relay.port, result.stderr)


if __name__ == "__main__":
    unittest.main()
