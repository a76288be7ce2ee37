"""Replies cut in the middle and connections the system closes: a request that went out is never sent again (a
method would run twice, a success would turn into a failure), the cut is reported with its reason and exit 255,
and a kept-alive connection the system closed while idle is replaced before the next request is written."""
import os
import re
import shutil
import subprocess
import tempfile
import unittest

from dashsim_run import login_options, simulator
from shares import share
from vantrel_run import run

COMMANDS = {
    "power change": ["-t", "computersystem[0]", "power", "restart"],
    "account creation": ["-t", "computersystem[0]", "user", "add", "tester1", "Tester1pass"],
    "read": ["-t", "computersystem[0]", "show"],
}
# (authentication, TLS): TLS only where the openssl command can make the simulator's certificate.
MODES = [("none", False), ("digest", False)] + ([("digest", True)] if shutil.which("openssl") else [])


def exchanges(log_path):
    """The simulator's log as one record per request: its number, the client's address and port, its MessageID,
    its action, and the status of the reply the simulator sent (or began to send)."""
    with open(log_path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    records = []
    for block in re.split(r"(?m)^=== request ", text)[1:]:
        first, _, rest = block.partition("\n")
        number, _, peer = first.split(" ", 2)
        request, _, reply = rest.partition("\n=== reply %s\n" % number)
        message = re.search(r"<wsa:MessageID[^>]*>([^<]*)<", request)
        action = re.search(r"<wsa:Action[^>]*>([^<]*)<", request)
        records.append({"number": int(number), "peer": peer, "message": message.group(1) if message else None,
                        "action": action.group(1).rsplit("/", 1)[1] if action else None,
                        "status": int(reply.split()[1])})
    return records


class CutRepliesTest(unittest.TestCase):
    SHARES = 3

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)
        self.cert, self.key = os.path.join(self.tmp.name, "self.pem"), os.path.join(self.tmp.name, "self.key")

    def run_against(self, mode, words, *switches):
        """Runs the words against a simulator of its own; the result and the simulator's requests."""
        auth, tls = mode
        log = os.path.join(self.tmp.name, "sim%d.log" % len(os.listdir(self.tmp.name)))
        if tls and not os.path.exists(self.cert):
            subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256",
                            "-nodes", "-keyout", self.key, "-out", self.cert, "-subj", "/CN=dashsim", "-days", "2",
                            "-addext", "subjectAltName=IP:127.0.0.1"], check=True, capture_output=True)
        served = ["--tls", "--cert", self.cert, "--key", self.key] if tls else []
        with simulator("--auth", auth, "--log", log, *served, *switches) as port:
            login = login_options(port)
            if tls:
                login[login.index("http")] = "https"
                login += ["-cacert", self.cert]
            result = run(*login, *words)
        return result, exchanges(log)

    def assertNoRequestSentAgain(self, records, cut=None):
        """Every MessageID goes out once, but for the answer to a whole 401 (the protocol's second round)."""
        by_message = {}
        for record in records:
            by_message.setdefault(record["message"], []).append(record)
        for message, sent in by_message.items():
            for earlier in sent[:-1]:
                self.assertEqual(earlier["status"], 401, "%s sent again after reply %d" % (message, earlier["number"]))
                self.assertNotEqual(earlier["number"], cut, "%s sent again after its cut reply" % message)
        self.assertLessEqual([r["action"] for r in records].count("RequestPowerStateChange"), 1)

    def test_a_cut_reply_is_reported_and_its_request_not_sent_again(self):
        for mode in share(MODES):
            for name, words in COMMANDS.items():
                whole, records = self.run_against(mode, words)
                self.assertEqual(whole.returncode, 0, whole.stdout + whole.stderr)
                for drop_after in range(len(records)):
                    with self.subTest(mode=mode, command=name, drop_after=drop_after):
                        result, cut = self.run_against(mode, words, "--drop-after", str(drop_after))
                        shown = result.stdout + result.stderr
                        self.assertEqual(result.returncode, 255, shown)
                        # Cut while connecting, the error line names the cause itself; later, the command's
                        # own message is followed by the reason.
                        self.assertRegex(shown, r"(?m)^(Reason|Error): Read failed \(timeout or connection lost\)$")
                        self.assertNotIn("successfully", shown.lower())
                        self.assertGreaterEqual(len(cut), drop_after + 1)
                        self.assertNoRequestSentAgain(cut, cut=drop_after + 1)

    def test_a_connection_closed_while_idle_is_replaced_before_the_next_request(self):
        words = COMMANDS["power change"]
        for mode in share(MODES):
            whole, records = self.run_against(mode, words)
            self.assertEqual(whole.returncode, 0, whole.stdout + whole.stderr)
            self.assertEqual(len({r["peer"] for r in records}), 1, "one kept-alive connection without the switch")
            for close_after in range(1, len(records)):
                with self.subTest(mode=mode, close_after=close_after):
                    result, seen = self.run_against(mode, words, "--close-after", str(close_after))
                    self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                    self.assertEqual(result.stdout, whole.stdout)
                    self.assertEqual(len(seen), len(records))
                    self.assertNotEqual(seen[close_after - 1]["peer"], seen[close_after]["peer"])
                    self.assertNoRequestSentAgain(seen)


if __name__ == "__main__":
    unittest.main()
