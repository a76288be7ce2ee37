"""The cloud relay and client certificates from the certificate store, end to
end: the staged vantrel reaches the simulator through stunnel (verifying client
certificates) in front of tinyproxy, and authenticates to it with a client
certificate chosen from a store folder by serial number, OID or template."""
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import tempfile
import time
import unittest

import private_network
from dashsim_run import USER, login_json, login_options, simulator
from vantrel_run import VANTREL, run

ADMIN_TEMPLATE_OID = "1.3.6.1.4.1.311.21.8.4711.1.1"
CLIENT_OID = "1.3.6.1.4.1.99999.7"
CLIENT_SERIAL = "7A11CE05"
DECOY_SERIAL = "0DEC0001"
RELAY_FAILED = "Cannot connect to cloud relay at 127.0.0.1:{}. Verify the address."
NOT_IN_STORE = "Certificate not found in Windows Store"


def missing(*programs):
    """The first program of `programs` not found on PATH, or None."""
    return next((p for p in programs if shutil.which(p) is None), None)


def free_port():
    """A port free a moment ago, for a peer told its port before it binds it: only in the test's own network
    (private_network), where nothing else takes the port meanwhile."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def closed_port(test):
    """A loopback port where nothing listens, for as long as `test` runs: a socket bound to it without listening
    keeps every other from taking it, and a connection to it is refused."""
    held = socket.socket()
    held.bind(("127.0.0.1", 0))
    test.addCleanup(held.close)
    return held.getsockname()[1]


def wait_for_port(port, seconds=10):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        with socket.socket() as s:
            if s.connect_ex(("127.0.0.1", port)) == 0:
                return True
        time.sleep(0.05)
    return False


def read(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()
    except FileNotFoundError:
        return ""


def write(path, text):
    with open(path, "w") as f:
        f.write(text)
    return path


def openssl(*args):
    subprocess.run(["openssl", *args], check=True, capture_output=True)


class Certificates:
    """EC P-256 certificates made with the openssl command in one folder."""

    def __init__(self, folder):
        self.folder = folder

    def ca(self, name):
        cert, key = self._paths(name)
        openssl("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                "-days", "30", "-subj", "/CN=" + name, "-keyout", key, "-out", cert,
                "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign")
        return cert, key

    def leaf(self, name, ca, extensions="", serial=None, folder=None):
        """A certificate with common name `name` signed by `ca`; `extensions`
        are lines of an openssl extension section (more sections may follow)."""
        cert, key = self._paths(name, folder)
        request = os.path.join(self.folder, name + ".csr")
        openssl("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                "-subj", "/CN=" + name, "-keyout", key, "-out", request)
        extfile = write(os.path.join(self.folder, name + ".ext"), "[leaf]\n" + extensions + "\n")
        serial_args = ["-set_serial", "0x" + serial] if serial else ["-CAcreateserial"]
        openssl("x509", "-req", "-in", request, "-CA", ca[0], "-CAkey", ca[1], *serial_args, "-days", "30",
                "-sha256", "-extfile", extfile, "-extensions", "leaf", "-out", cert)
        return cert, key

    def server(self, name, ca):
        return self.leaf(name, ca, "subjectAltName = IP:127.0.0.1, DNS:localhost\nextendedKeyUsage = serverAuth")

    def client(self, name, ca, extensions="", serial=None, folder=None):
        return self.leaf(name, ca, "extendedKeyUsage = clientAuth\n" + extensions, serial, folder)

    def _paths(self, name, folder=None):
        folder = folder or self.folder
        return os.path.join(folder, name + ".pem"), os.path.join(folder, name + ".key")


class Installation:
    """A staged installation of its own: bin/vantrel, certs/, config/ and a
    registry file naming the folder, so the test owns the companion files."""

    def __init__(self, root, binary=VANTREL):
        """`binary`: the vantrel the installation holds."""
        self.root = root
        for folder in ("bin", "certs", "config"):
            os.makedirs(os.path.join(root, folder), exist_ok=True)
        self.binary = os.path.join(root, "bin", "vantrel")
        shutil.copy2(binary, self.binary)
        self.registry = write(os.path.join(root, "registry.reg"),
                              "Windows Registry Editor Version 5.00\n\n"
                              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvex\\Vantrel 9.0]\n"
                              "\"InstallationPath\"=\"" + root.replace("\\", "\\\\") + "/\"\n")
        self.store = os.path.join(root, "certs", "store", "My")
        os.makedirs(self.store)

    def config(self, name):
        return os.path.join(self.root, "config", name)

    def run(self, *args, stdin="", timeout=60):
        return run(*args, stdin=stdin, binary=self.binary, env={"VANTREL_REGISTRY_FILE": self.registry},
                   timeout=timeout)

    def run_json(self, request, timeout=60):
        path = write(os.path.join(self.root, "in.json"), json.dumps(request))
        return self.run("-ji", path, timeout=timeout)


class Peer:
    """An outside program started on loopback, stopped (SIGTERM, then reaped) by close()."""

    def __init__(self, argv, log):
        self.log = log
        with open(log, "ab") as out:
            self.process = subprocess.Popen(argv, stdout=out, stderr=subprocess.STDOUT)

    def close(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


class Relay:
    """The relay server: stunnel showing `server` and requiring a client
    certificate from `client_ca`, in front of its own tinyproxy, or of the
    server on `upstream` when given; `proxy_rules` are more lines of
    tinyproxy's configuration."""

    def __init__(self, folder, name, server, client_ca, upstream=None, proxy_rules=""):
        proxy_port, self.port = upstream or free_port(), free_port()
        self.proxy_log = os.path.join(folder, name + "-tinyproxy.log")
        self.tunnel_log = os.path.join(folder, name + "-stunnel.log")
        proxy_config = write(os.path.join(folder, name + "-tinyproxy.conf"),
                             f"Port {proxy_port}\nListen 127.0.0.1\nAllow 127.0.0.1\nTimeout 30\n"
                             "LogLevel Info\nMaxClients 20\n" + proxy_rules)
        tunnel_config = write(os.path.join(folder, name + "-stunnel.conf"),
                              f"foreground = yes\npid =\ndebug = info\noutput = {self.tunnel_log}\n"
                              f"[relay]\naccept = 127.0.0.1:{self.port}\nconnect = 127.0.0.1:{proxy_port}\n"
                              f"cert = {server[0]}\nkey = {server[1]}\nCAfile = {client_ca}\n"
                              "verifyChain = yes\nrequireCert = yes\n")
        self.peers = [] if upstream else [Peer(["tinyproxy", "-d", "-c", proxy_config], self.proxy_log)]
        self.peers.append(Peer(["stunnel4", tunnel_config], os.path.join(folder, name + "-stunnel.out")))
        if not (wait_for_port(proxy_port) and wait_for_port(self.port)):
            self.close()
            raise RuntimeError(f"the relay {name} did not start")

    def connects(self, port):
        """How many HTTP CONNECTs to 127.0.0.1:`port` tinyproxy has seen."""
        return len(re.findall(rf"CONNECT 127\.0\.0\.1:{port} ", read(self.proxy_log)))

    def close(self):
        for peer in reversed(self.peers):
            peer.close()


def requests_in(log_path):
    """How many WS-Management requests the simulator has logged."""
    return len(re.findall(r"<wsa:Action[^>]*>", read(log_path)))


@unittest.skipIf(missing("stunnel4", "tinyproxy", "openssl"),
                 f"the relay peers need stunnel4, tinyproxy and openssl ({missing('stunnel4', 'tinyproxy', 'openssl')} is missing)")
class CloudRelay(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # The relays' proxies bind the ports the test found free.
        private_network.enter_or_skip()
        cls.tmp = tempfile.TemporaryDirectory()
        folder = cls.tmp.name
        certs = Certificates(folder)
        cls.ca = certs.ca("relay-ca")
        rogue_ca = certs.ca("rogue-ca")
        cls.client = certs.client("console", cls.ca)
        cls.rogue_client = certs.client("rogue-console", rogue_ca)
        cls.server = certs.server("relay-server", cls.ca)
        cls.relay = Relay(folder, "relay", cls.server, cls.ca[0])
        cls.rogue_relay = Relay(folder, "rogue", certs.server("rogue-server", rogue_ca), cls.ca[0])
        # Takes our certificate but tunnels to port 443 only.
        cls.refusing_relay = Relay(folder, "refusing", certs.server("refusing-server", cls.ca), cls.ca[0],
                                   proxy_rules="ConnectPort 443\n")
        cls.install = Installation(os.path.join(folder, "install"))
        write(cls.install.config("veskDeviceList.json"), json.dumps(["DASH-PC-17", "127.0.0.1"]))

    @classmethod
    def tearDownClass(cls):
        cls.relay.close()
        cls.rogue_relay.close()
        cls.refusing_relay.close()
        cls.tmp.cleanup()

    def setUp(self):
        self.log = os.path.join(self.tmp.name, f"sim-{self._testMethodName}.log")
        context = simulator("--log", self.log)
        self.port = context.__enter__()
        self.addCleanup(context.__exit__, None, None, None)

    def relay_options(self, relay=None, client=None):
        relay, client = relay or self.relay, client or self.client
        return ["-r", "127.0.0.1", "-rp", str(relay.port), "-rc", client[0], "-rk", client[1], "-rca", self.ca[0]]

    def relay_json(self, relay=None, client=None):
        words = self.relay_options(relay, client)
        return {words[i][1:]: words[i + 1] for i in range(0, len(words), 2)}

    def test_commands_reach_the_simulator_through_the_relay(self):
        result = self.install.run_json({**login_json(self.port), **self.relay_json(), "Commands": ["checkconnection"]})
        self.assertEqual(json.loads(result.stdout), {"Members": [{"CanConnect": True}]}, result.stderr)
        self.assertEqual(result.returncode, 0)
        self.assertGreater(self.relay.connects(self.port), 0, "the connection went through the relay")
        requests = requests_in(self.log)
        self.assertGreater(requests, 0)

        shown = self.install.run(*login_options(self.port), *self.relay_options(), "-t", "computersystem[0]", "show")
        self.assertEqual(shown.returncode, 0, shown.stderr)
        self.assertIn("Name                                : DASH-DESKTOP-01", shown.stdout)
        self.assertGreater(requests_in(self.log), requests)

        users = self.install.run(*login_options(self.port), *self.relay_options(), "enumerate", "user")
        self.assertEqual(users.returncode, 0, users.stderr)
        self.assertIn(USER, users.stdout)
        self.assertGreaterEqual(self.relay.connects(self.port), 3, "every command went through the relay")

    def test_the_relay_lines_of_a_verbose_json_run_stay_off_its_documents(self):
        # The relay's own thread writes them; the agent's standard output
        # carries the answer and nothing else.
        request = {**login_json(self.port), **self.relay_json(), "IsVerbose": 1, "t": "computersystem[0]",
                   "Commands": ["show"]}
        result = self.install.run_json(request)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(json.loads(result.stdout)["Name"], "DASH-DESKTOP-01")
        self.assertIn("vesk: SOCKS5 listener on 127.0.0.1:", result.stderr)

    def test_discover_info_identifies_the_relayed_device_through_the_relay(self):
        words = ["-h", "127.0.0.1", "-p", str(self.port), "-S", "http", *self.relay_options()]
        listed = self.install.run(*words, "-v", "2", "discover", "info")
        self.assertEqual(listed.returncode, 0, listed.stderr)
        self.assertIn("\nDASH system(s) discovered:\n\t127.0.0.1:%d\n\t\tDASH Version       : 1.2.0\n" % self.port,
                      listed.stdout)
        self.assertNotIn("RMCP", listed.stdout, "no presence ping goes through the relay")
        self.assertGreater(self.relay.connects(self.port), 0, "the Identify went through the relay")

        request = {"h": "127.0.0.1", "p": [str(self.port)], "S": ["http"], **self.relay_json(),
                   "Commands": ["discover", "info"]}
        document = json.loads(self.install.run_json(request).stdout)
        member, = document["Members"]
        self.assertEqual((member["HostName"], member["Discovered"], member["Cloud"], member["DashPort"]),
                         ("127.0.0.1", True, True, self.port))
        self.assertEqual(member["Info"]["ProductVendor"], "Norvex Systems")

    def test_a_device_missing_from_the_device_list_is_reached_directly(self):
        devices = self.install.config("veskDeviceList.json")
        listed = read(devices)
        self.addCleanup(write, devices, listed)
        write(devices, json.dumps(["DASH-PC-17"]))
        shown = self.install.run(*login_options(self.port), *self.relay_options(), "-t", "computersystem[0]", "show")
        self.assertEqual(shown.returncode, 0, shown.stderr)
        self.assertGreater(requests_in(self.log), 0)
        self.assertEqual(self.relay.connects(self.port), 0, "only the relay's devices go through it")

    def test_refused_relay_fails_with_the_relay_message(self):
        cases = [("wrong client certificate", self.relay, self.rogue_client),
                 ("untrusted relay server", self.rogue_relay, self.client)]
        for name, relay, client in cases:
            with self.subTest(name):
                text = self.install.run(*login_options(self.port), *self.relay_options(relay, client),
                                        "-t", "computersystem[0]", "show")
                self.assertNotEqual(text.returncode, 0)
                self.assertIn("Error: " + RELAY_FAILED.format(relay.port), text.stderr)

                request = {**login_json(self.port), **self.relay_json(relay, client)}
                check = self.install.run_json({**request, "Commands": ["checkconnection"]})
                self.assertEqual(json.loads(check.stdout), {"Members": [{"CanConnect": False}]})
                self.assertEqual(check.returncode, 255)

                shown = self.install.run_json({**request, "t": "computersystem[0]", "Commands": ["show"]})
                self.assertIn(RELAY_FAILED.format(relay.port), json.loads(shown.stdout)["ErrorMessage"])
                self.assertEqual(shown.returncode, 255)
        self.assertEqual(requests_in(self.log), 0, "nothing reached the simulator")
        self.assertEqual(self.relay.connects(self.port) + self.rogue_relay.connects(self.port), 0)

    def test_a_relay_that_refuses_the_target_ends_the_command_at_once_with_the_relay_reason(self):
        # A refusal is an answer: no wake-up wait of a minute. The time-out is
        # far below that wait, so a retry would fail the test.
        refusal = "the cloud relay refused the connection to 127.0.0.1:%d" % self.port
        shown = self.install.run(*login_options(self.port), *self.relay_options(self.refusing_relay),
                                 "-t", "computersystem[0]", "show", timeout=30)
        self.assertEqual(shown.returncode, 255, shown.stdout + shown.stderr)
        self.assertIn("Error: " + refusal + "\n", shown.stderr)
        self.assertNotIn("retrying", shown.stderr)
        self.assertNotIn("SOCKS5 proxy handshake failed", shown.stderr)

        request = {**login_json(self.port), **self.relay_json(self.refusing_relay)}
        checked = self.install.run_json({**request, "Commands": ["checkconnection"]}, timeout=30)
        self.assertEqual(json.loads(checked.stdout), {"Members": [{"CanConnect": False}]})
        self.assertEqual(checked.returncode, 255)
        answered = self.install.run_json({**request, "t": "computersystem[0]", "Commands": ["show"]}, timeout=30)
        self.assertIn(refusal, json.loads(answered.stdout)["ErrorMessage"])
        self.assertEqual(answered.returncode, 255)

        self.assertGreater(self.refusing_relay.connects(self.port), 0, "the relay was asked")
        self.assertEqual(requests_in(self.log), 0, "nothing reached the simulator")


    def test_a_relay_whose_server_gets_no_further_ends_the_command_at_once_naming_the_relay(self):
        # The relay server takes the relay's TLS (its start-up check passes)
        # but cannot open the tunnel: the relay, not the system, is what does
        # not answer, so no wake-up wait (the time-out is far below it).
        with socket.socket() as upstream:
            upstream.bind(("127.0.0.1", 0))
            upstream.listen()
            headless = Relay(self.tmp.name, "headless", self.server, self.ca[0], upstream=upstream.getsockname()[1])
        try:
            shown = self.install.run(*login_options(self.port), *self.relay_options(headless),
                                     "-t", "computersystem[0]", "show", timeout=30)
            # Discovery identifies the relayed system through the same relay.
            listed = self.install.run("-h", "127.0.0.1", "-p", str(self.port), "-S", "http",
                                      *self.relay_options(headless), "discover", "info", timeout=30)
        finally:
            headless.close()
        self.assertEqual(shown.returncode, 255, shown.stdout + shown.stderr)
        self.assertIn("Error: the cloud relay got no answer from its relay server\n", shown.stderr)
        self.assertNotIn("No answer from", shown.stderr)
        self.assertNotIn("No answer from", listed.stderr)
        self.assertEqual(requests_in(self.log), 0, "nothing reached the simulator")


@unittest.skipIf(missing("openssl"), "the store certificates are made with the openssl command, which is missing")
class StoreCertificates(unittest.TestCase):
    """-a cert: the client certificate comes from the store folder My. Each
    certificate there has a CA of its own and the simulator trusts only the
    CA of the one a case must choose, so only that choice completes the handshake."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        folder = cls.tmp.name
        certs = Certificates(folder)
        cls.server_ca = certs.ca("server-ca")
        cls.server = certs.server("dash-server", cls.server_ca)
        cls.install = Installation(os.path.join(folder, "install"))
        store = cls.install.store
        template = (f"1.3.6.1.4.1.311.21.7 = ASN1:SEQUENCE:template\n[template]\nid = OID:{ADMIN_TEMPLATE_OID}\n"
                    "major = INTEGER:100\nminor = INTEGER:4")
        # File order is the store's order: the decoy comes first.
        cls.cas = {}
        for name, extensions, serial in [("a-decoy", "", DECOY_SERIAL),
                                         ("by-oid", f"{CLIENT_OID} = ASN1:NULL", None),
                                         ("by-serial", "", CLIENT_SERIAL),
                                         ("by-template", template, None)]:
            cls.cas[name] = certs.ca(name + "-ca")
            certs.client(name, cls.cas[name], extensions, serial, folder=store)
        write(os.path.join(os.path.dirname(store), "templates.txt"), f"{ADMIN_TEMPLATE_OID} DASH Admin\n")
        write(cls.install.config("CertAuthConfig.json"),
              json.dumps({"ADCSConsoleTemplateNames": {"Admin": "DASH Admin", "Standard": "DASH Standard"}}))

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def setUp(self):
        self.log = os.path.join(self.tmp.name, f"sim-{self._testMethodName}.log")

    def simulator_trusting(self, name):
        """The simulator over HTTPS requiring a client certificate from the CA
        of store certificate `name`, with no login beyond it."""
        return simulator("--tls", "--cert", self.server[0], "--key", self.server[1],
                         "--client-ca", self.cas[name][0], "--auth", "none", "--log", self.log)

    def show(self, port, *choice):
        return self.install.run("-h", "127.0.0.1", "-p", str(port), "-S", "https", "-a", "cert",
                                "-cacert", self.server_ca[0], *choice, "-t", "computersystem[0]", "show")

    def test_chosen_certificate_completes_mutual_tls_with_the_simulator(self):
        cases = [("serial in lower case", "by-serial", ["-serial", CLIENT_SERIAL.lower()]),
                 ("OID", "by-oid", ["-oid", CLIENT_OID]),
                 ("template", "by-template", [])]
        for case, chosen, choice in cases:
            with self.subTest(case), self.simulator_trusting(chosen) as port:
                before = requests_in(self.log)
                shown = self.show(port, *choice)
                self.assertEqual(shown.returncode, 0, shown.stdout + shown.stderr)
                self.assertIn("Name                                : DASH-DESKTOP-01", shown.stdout)
                self.assertGreater(requests_in(self.log), before)
        self.assertEqual(read(self.install.config("cert_cache.txt")), "DASH Admin\n",
                         "the template that worked is remembered")

        with self.simulator_trusting("by-template") as port:
            request = {"h": "127.0.0.1", "p": str(port), "S": "https", "a": "cert", "cacert": self.server_ca[0]}
            checked = self.install.run_json({**request, "Commands": ["checkconnection"]})
            self.assertEqual(json.loads(checked.stdout), {"Members": [{"CanConnect": True}]}, checked.stderr)

    def test_a_choice_that_finds_nothing_fails_before_connecting(self):
        with self.simulator_trusting("by-serial") as port:
            for choice in (["-serial", "0BADBEEF"], ["-oid", "1.2.3.4.5"]):
                with self.subTest(choice=choice):
                    result = self.show(port, *choice)
                    self.assertEqual(result.stderr, "Error: " + NOT_IN_STORE + "\n")
                    self.assertEqual(result.returncode, 255)

        self.assertEqual(requests_in(self.log), 0, "nothing reached the simulator")


if __name__ == "__main__":
    unittest.main()
