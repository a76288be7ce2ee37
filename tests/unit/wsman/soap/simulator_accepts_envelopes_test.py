"""The simulator accepts our request envelopes.

The golden envelopes are what the envelope layer builds (its unit tests
compare them in canonical form); here each is posted to the DASH simulator
with a fresh message identifier and must be understood: no header, schema
or addressing fault, and the expected reply for the typical calls."""

import os
import re
import subprocess
import sys
import unittest
import urllib.error
import urllib.request
import uuid

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.environ.get("VANTREL_SOURCE", os.path.abspath(os.path.join(HERE, "../../../..")))
SIM = os.path.join(SOURCE, "tools", "dashsim", "dashsim.py")
FIXTURE = os.path.join(SOURCE, "tools", "dashsim", "fixtures", "desktop.json")
PROTOCOL_FAULTS = ("MustUnderstand", "SchemaValidationError", "MessageInformationHeaderRequired",
                   "ActionNotSupported", "VersionMismatch")


@unittest.skipUnless(os.path.exists(SIM), "the DASH simulator is not in this tree")
class SimulatorAcceptsEnvelopes(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.sim = subprocess.Popen([sys.executable, SIM, "--fixture", FIXTURE, "--port", "0", "--auth", "none"],
                                   stdout=subprocess.PIPE, text=True)
        line = cls.sim.stdout.readline()
        match = re.search(r"listening on (\d+)", line)
        if not match:
            cls.sim.kill()
            raise RuntimeError("simulator did not start: %r" % line)
        cls.url = "http://127.0.0.1:%s/wsman" % match.group(1)

    @classmethod
    def tearDownClass(cls):
        cls.sim.terminate()
        cls.sim.wait(timeout=10)
        cls.sim.stdout.close()

    def post(self, golden):
        with open(os.path.join(HERE, "golden", golden), encoding="utf-8") as f:
            body = f.read().replace("uuid:X", "uuid:" + str(uuid.uuid4()))
        body = body.replace("https://127.0.0.1:664/wsman", self.url)
        request = urllib.request.Request(self.url, data=body.encode("utf-8"), method="POST",
                                         headers={"Content-Type": "application/soap+xml;charset=UTF-8"})
        try:
            with urllib.request.urlopen(request, timeout=10) as reply:
                return reply.status, reply.read().decode("utf-8")
        except urllib.error.HTTPError as error:
            return error.code, error.read().decode("utf-8")

    def assertUnderstood(self, text):
        for fault in PROTOCOL_FAULTS:
            self.assertNotIn(fault, text)

    def test_enumerate_of_processors_returns_items_at_once(self):
        status, text = self.post("enumerate_processor.xml")
        self.assertEqual(status, 200, text)
        self.assertIn("CIM_Processor", text)
        self.assertIn("EndOfSequence", text)

    def test_subscribe_with_push_and_filter_returns_an_identifier(self):
        status, text = self.post("subscribe_push.xml")
        self.assertEqual(status, 200, text)
        self.assertIn("Identifier", text)

    def test_get_with_an_epr_selector_and_invoke_are_understood(self):
        for golden in ("get_system_device.xml", "invoke_request_state_change.xml"):
            with self.subTest(golden=golden):
                _status, text = self.post(golden)
                self.assertUnderstood(text)


if __name__ == "__main__":
    unittest.main()
