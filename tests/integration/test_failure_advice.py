"""Failures that say what was wrong and what to do: a host name that does not
resolve and a proxy that does not answer fail at once, an untrusted
certificate names the option that trusts it, a -ji file that is not there is
named."""
import json
import os
import shutil
import socket
import subprocess
import tempfile
import time
import unittest

import private_network
from dashsim_run import USER, PASSWORD, simulator
from test_relay_certs import closed_port
from vantrel_run import VANTREL, run

FAILED = 255


def free_port():
    """A port free a moment ago, for a peer told its port before it binds it: only in the test's own network
    (private_network), where nothing else takes the port meanwhile."""
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def wait_for_port(port):
    for _ in range(100):
        with socket.socket() as probe:
            if probe.connect_ex(("127.0.0.1", port)) == 0:
                return
        time.sleep(0.05)
    raise RuntimeError("nothing listens on port %d" % port)


@unittest.skipUnless(os.path.isfile(VANTREL), "VANTREL_STAGE holds no bin/vantrel")
class FailureAdvice(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # The SOCKS5 proxy binds the port the test found free.
        private_network.enter_or_skip()

    def test_a_host_name_that_does_not_resolve_fails_at_once(self):
        # Waking cannot give a name an address: no wake-up waits (the time
        # limit is well under the minute they would take), no promise of them.
        login = ["-h", "no-such-host.invalid", "-p", "623", "-S", "http", "-u", USER, "-P", PASSWORD]
        text = run(*login, "enumerate", "computersystem", timeout=30)
        self.assertEqual(text.returncode, FAILED)
        self.assertIn("Cannot resolve hostname. Verify the hostname or IP address is correct.", text.stderr)
        self.assertNotIn("No answer from", text.stderr)
        request = {"h": "no-such-host.invalid", "p": "623", "S": "http", "u": USER, "P": PASSWORD,
                   "Commands": ["enumerate", "computersystem"]}
        answer = run("-jdo", stdin=json.dumps(request) + "\n", timeout=30)
        self.assertEqual(answer.returncode, FAILED)
        self.assertIn("Cannot resolve hostname", json.loads(answer.stdout)["ErrorMessage"])

    def test_a_proxy_that_does_not_answer_is_named_at_once(self):
        # Waking the system cannot bring up its proxy: no wake-up waits (the
        # time limit is well under the minute they would take), no promise of
        # them, and the proxy is what the error names.
        with simulator() as port:
            proxies = [("no proxy there", "socks5h://127.0.0.1:%d" % closed_port(self),
                        "Error: Cannot connect to the proxy. Verify the proxy is running and reachable."),
                       ("not a SOCKS5 proxy", "socks5h://127.0.0.1:%d" % port,
                        "Error: SOCKS5 proxy handshake failed. The proxy did not answer as a SOCKS5 proxy.")]
            for name, proxy, message in proxies:
                with self.subTest(name):
                    login = ["-h", "127.0.0.1", "-p", str(closed_port(self)), "-S", "http", "-u", USER, "-P", PASSWORD]
                    text = run("-x", proxy, *login, "enumerate", "computersystem", timeout=30)
                    self.assertEqual(text.returncode, FAILED)
                    self.assertIn(message, text.stderr)
                    self.assertNotIn("No answer from", text.stderr)

    @unittest.skipUnless(shutil.which("microsocks"), "microsocks is not installed")
    def test_a_system_behind_a_proxy_that_answers_is_waited_for(self):
        # The proxy answers that it cannot reach the system, which may be
        # asleep: the wait line names the system, not the proxy.
        with tempfile.TemporaryDirectory() as tmp:
            proxy_port, system_port = free_port(), closed_port(self)
            with open(os.path.join(tmp, "microsocks.log"), "w") as log:
                proxy = subprocess.Popen(["microsocks", "-i", "127.0.0.1", "-p", str(proxy_port)],
                                         stdout=log, stderr=subprocess.STDOUT)
            try:
                wait_for_port(proxy_port)
                command = subprocess.Popen(
                    [VANTREL, "-x", "socks5h://127.0.0.1:%d" % proxy_port, "-h", "127.0.0.1", "-p",
                     str(system_port), "-S", "http", "-u", USER, "-P", PASSWORD, "enumerate", "computersystem"],
                    stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, cwd=os.path.dirname(VANTREL))
                try:
                    line = command.stderr.readline()
                finally:
                    command.kill()
                    command.communicate()
                self.assertEqual(line, "No answer from 127.0.0.1:%d; retrying for up to 60 s in case the system is "
                                       "asleep\n" % system_port)
            finally:
                proxy.terminate()
                proxy.wait()

    @unittest.skipUnless(shutil.which("openssl"), "the certificate is made with the openssl command")
    def test_an_untrusted_certificate_names_the_option_that_trusts_it(self):
        with tempfile.TemporaryDirectory() as tmp:
            cert, key = os.path.join(tmp, "self.pem"), os.path.join(tmp, "self.key")
            subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256",
                            "-nodes", "-keyout", key, "-out", cert, "-subj", "/CN=dashsim", "-days", "2",
                            "-addext", "subjectAltName=IP:127.0.0.1"], check=True, capture_output=True)
            with simulator("--tls", "--cert", cert, "--key", key) as port:
                login = ["-h", "127.0.0.1", "-p", str(port), "-S", "https", "-u", USER, "-P", PASSWORD]
                refused = run(*login, "enumerate", "computersystem", timeout=30)
                self.assertEqual(refused.returncode, FAILED)
                self.assertIn("Error: TLS connection failed. Verify TLS version compatibility and certificate "
                              "validity.\nThe system's certificate is not trusted (self-signed certificate): name "
                              "the certificate of the CA that issued it (for a self-signed certificate, the "
                              "certificate itself) with -cacert FILE (\"cacert\" in JSON input).\n", refused.stderr)
                # Doing what it says is enough.
                trusted = run(*login, "-cacert", cert, "enumerate", "computersystem", timeout=30)
                self.assertEqual(trusted.returncode, 0, trusted.stderr)

    def test_a_json_input_file_that_cannot_be_read_is_named(self):
        with tempfile.TemporaryDirectory() as tmp:
            missing = os.path.join(tmp, "nothing-here.json")
            cases = [(missing, "Input file not found: " + missing),
                     (tmp, "Input file cannot be read: %s (it is a folder)" % tmp)]
            for path, reason in cases:
                with self.subTest(path=path):
                    result = run("-ji", path)
                    self.assertEqual(result.returncode, FAILED)
                    self.assertEqual(json.loads(result.stdout), {"ErrorCode": -1,
                                                                 "ErrorMessage": "Error: Invalid JSON input",
                                                                 "VerboseMessage": reason})


if __name__ == "__main__":
    unittest.main()
