"""Failures that say what was wrong and what to do: a host name that does not
resolve fails at once, an untrusted certificate names the option that trusts
it, a -ji file that is not there is named."""
import json
import os
import shutil
import subprocess
import tempfile
import unittest

from dashsim_run import USER, PASSWORD, simulator
from vantrel_run import VANTREL, run

FAILED = 255


@unittest.skipUnless(os.path.isfile(VANTREL), "VANTREL_STAGE holds no bin/vantrel")
class FailureAdvice(unittest.TestCase):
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
