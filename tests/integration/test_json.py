"""JSON mode: option input from a file or standard input, the agent's words, batches."""
import itertools
import json
import os
import tempfile
import unittest

from dashsim_run import SharedSimulatorCase, login_json, simulator
from shares import share
from vantrel_run import run


def write(folder, name, value):
    path = os.path.join(folder, name)
    with open(path, "w") as f:
        f.write(value if isinstance(value, str) else json.dumps(value))
    return path


def json_documents(text):
    """The JSON documents written one after another in `text`."""
    decoder = json.JSONDecoder()
    documents = []
    position = 0
    while text[position:].strip():
        while text[position].isspace():
            position += 1
        document, position = decoder.raw_decode(text, position)
        documents.append(document)
    return documents


class JsonInput(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)

    def run_input(self, value, *extra):
        return run("-ji", write(self.tmp.name, "in.json", value), *extra)

    def test_version_answers_with_its_record(self):
        result = self.run_input({"Commands": ["version"]})
        self.assertEqual(json.loads(result.stdout), {"Members": [{"Version": "9.0.0.724"}]})
        self.assertEqual(result.returncode, 0)

        extra = self.run_input({"Commands": ["version", "now"]})
        self.assertEqual(json.loads(extra.stdout)["ErrorMessage"],
                         "Error: 'version' does not accept additional arguments.")
        self.assertEqual(extra.returncode, 255)

    def test_standard_input_line(self):
        result = run("-jdo", stdin='{"Commands":["version"]}\n')
        self.assertEqual(json.loads(result.stdout), {"Members": [{"Version": "9.0.0.724"}]})

    def test_result_file(self):
        out = os.path.join(self.tmp.name, "out.json")
        result = run("-ji", write(self.tmp.name, "in.json", {"Commands": ["version"]}), "-jo", out)
        self.assertEqual(result.stdout.strip(), "")
        with open(out) as f:
            self.assertEqual(json.load(f), {"Members": [{"Version": "9.0.0.724"}]})

    def test_a_result_file_that_cannot_be_written_fails_the_run(self):
        missing = os.path.join(self.tmp.name, "no such folder", "out.json")
        result = run("-ji", write(self.tmp.name, "in.json", {"Commands": ["version"]}), "-jo", missing)
        self.assertEqual(json.loads(result.stdout)["ErrorMessage"],
                         "Unable to open output file %s, GetLastError=2" % missing)
        self.assertEqual(result.returncode, 255)
        batch = {"Commands": ["version"], "batch": [{"h": "a"}]}
        result = run("-ji", write(self.tmp.name, "in.json", batch), "-jo", missing)
        self.assertIn("Unable to open output file %s, GetLastError=2" % missing, result.stderr)
        self.assertEqual(result.returncode, 255)

    def test_refused_input_is_a_json_error(self):
        cases = [
            ("{broken", "Error: Invalid JSON input"),
            ({"Commands": "version"},
             "Error: Invalid input passed to Vantrel\r\nException Message:\r\nCannot convert 'Commands' to Array!"),
            ({"S": ["ftp"], "Commands": ["version"]}, "Invalid schemes"),
            # A number is no host name: refused, never looked up as "127".
            ({"h": 127, "Commands": ["checkconnection"]},
             "Error: Invalid input passed to Vantrel\r\nException Message:\r\nThe value of 'h' must be a text"),
            ({"H": ["a", True], "Commands": ["discover"]},
             "Error: Invalid input passed to Vantrel\r\nException Message:\r\nThe value of 'H' must be a text"),
            ({"h": "a", "p": 6.5, "Commands": ["checkconnection"]}, "Error: Invalid input passed to Vantrel\r\n"
             "Exception Message:\r\nThe value of 'p' must be a text or a port number"),
            # An empty port is a port given wrong, as -p "" is: refused at once, never the default port waited on.
            ({"h": "127.0.0.1", "p": "", "Commands": ["checkconnection"]}, "Invalid port number"),
            ({"Commands": []}, "Invalid Command"),
        ]
        for value, message in cases:
            with self.subTest(value=value):
                result = self.run_input(value)
                record = json.loads(result.stdout)
                self.assertEqual(record["ErrorMessage"], message)
                self.assertEqual(result.returncode, 255)
                self.assertNotIn("Try 'vantrel help'", result.stderr)

    def test_hostile_input_is_refused_without_a_crash(self):
        cases = [
            ("[" * 100000 + "]" * 100000, "Error: Invalid JSON input"),
            ('["not", "an", "object"]', "Error: Invalid input passed to Vantrel"),
            ('"text"', "Error: Invalid input passed to Vantrel"),
            ('{"h": {"nested": 1}, "Commands": ["version"]}', "Error: Invalid input passed to Vantrel"),
            ('{"p": [{}], "Commands": ["version"]}', "Error: Invalid input passed to Vantrel"),
        ]
        for text, message in cases:
            with self.subTest(text=text[:40]):
                result = self.run_input(text)
                self.assertTrue(json.loads(result.stdout)["ErrorMessage"].startswith(message), result.stdout)
                self.assertEqual(result.returncode, 255)

    def test_unknown_keys_and_a_large_file_are_read(self):
        padding = " " * (20 * 1024 * 1024)
        result = self.run_input('{"Commands": ["version"], "unknown": [1, 2, 3]}' + padding)
        self.assertEqual(json.loads(result.stdout), {"Members": [{"Version": "9.0.0.724"}]})

    def test_entries_that_are_not_objects_are_refused(self):
        out = os.path.join(self.tmp.name, "out.json")
        for extra in ([], ["-jo", out]):
            with self.subTest(extra=extra):
                result = self.run_input({"batch": [1, 2]}, *extra)
                self.assertEqual(result.stderr, "Error: Invalid arguments entered by user!\n")
                self.assertEqual(result.returncode, 255)
                # The agent gets the refusal as its answer too.
                answer = result.stdout if not extra else open(out).read()
                self.assertEqual(json.loads(answer)["ErrorMessage"], "Error: Invalid arguments entered by user!")

    def test_a_bare_word_answers_in_json_too(self):
        # Words that show their help when their arguments are missing: the
        # help goes to standard error, the answer to the result file.
        out = os.path.join(self.tmp.name, "out.json")
        with simulator() as port:
            for words in (["powerscheduler"], ["powerscheduler", "add"], ["shell"]):
                with self.subTest(words=words):
                    result = self.run_input({**login_json(port), "Commands": words}, "-jo", out)
                    self.assertEqual(result.returncode, 255)
                    self.assertEqual(result.stdout.strip(), "")
                    with open(out) as f:
                        self.assertEqual(json.load(f)["ErrorCode"], -1)

    def test_a_refused_request_fails_the_run(self):
        # The outcome document says why; the exit code says that it failed.
        with simulator() as port:
            for words, message in [(["closeveskobject", "x"], "Error: 'closevesk' does not accept additional arguments."),
                                   (["softwareupdate", "stop"], "Invalid arguments"),
                                   (["softwareupdate", "start", "99", "http://127.0.0.1:8/fw.bin"],
                                    "Invalid software instance 99")]:
                with self.subTest(words=words):
                    result = self.run_input({**login_json(port), "Commands": words})
                    self.assertEqual(result.returncode, 255)
                    answer = json.loads(result.stdout)
                    self.assertEqual((answer["ErrorCode"], answer["ErrorMessage"]), (-1, message))
            closed = self.run_input({**login_json(port), "Commands": ["closeveskobject"]})
            self.assertEqual(closed.returncode, 0)

    def test_checkconnection(self):
        with simulator() as port:
            reachable = self.run_input({**login_json(port), "Commands": ["checkconnection"]})
            self.assertEqual(json.loads(reachable.stdout), {"Members": [{"CanConnect": True}]})
            self.assertEqual(reachable.returncode, 0)

            refused = self.run_input({**login_json(port, "wrong"), "Commands": ["checkconnection"]})
            self.assertEqual(json.loads(refused.stdout), {"Members": [{"CanConnect": False}]})
            self.assertEqual(refused.returncode, 255)

            extra = self.run_input({**login_json(port), "Commands": ["checkconnection", "now"]})
            self.assertEqual(json.loads(extra.stdout)["ErrorMessage"],
                             "Error: 'checkconnection' does not accept additional arguments.")


    def test_every_indication_request_answers_with_a_record(self):
        # Only "subscribe" is an agent's request; any other word is refused
        # with a record the agent can read, never with silence.
        with simulator() as port:
            for words in (["indication", "staticsubscribe", "http://192.0.2.1/sink", "push", "600", "0"],
                          ["indication", "unsubscribe"], ["indication", "Subscribe", "0", "http://192.0.2.1/sink"]):
                with self.subTest(words=words):
                    result = self.run_input({**login_json(port), "Commands": words})
                    self.assertEqual(json.loads(result.stdout),
                                     {"ErrorCode": -1, "ErrorMessage": "Invalid command '%s'" % words[1],
                                      "VerboseMessage": ""})
                    self.assertEqual(result.returncode, 255)


def help_section(text, heading):
    """The first word of each line of the help section under `heading`."""
    lines = text.split(heading + ":\n", 1)[1].splitlines() if heading + ":\n" in text else []
    words = []
    for line in lines:
        if not line.startswith("\t"):
            break
        words.append(line.split()[0])
    return words


class EveryWordAnswersWithJson(SharedSimulatorCase, unittest.TestCase):
    """Every command word the program knows, bare (without the words it needs
    after it), through -ji and through -jdo: standard output holds JSON
    documents and nothing else, at least one, and a failure says so."""

    SHARES = 4
    # The registered words and the JSON switch's own; the help adds the rest.
    WORDS = ["account", "capabilities", "checkconnection", "closeveskobject", "discover", "enumerate", "help",
             "indication", "listenevents", "parsealert", "powerscheduler", "raw", "registeredprofile", "roles",
             "shell", "show", "softwareupdate", "textredirection", "unown", "usbredirection", "version"]

    def requests(self):
        usage = run("help").stdout
        words = sorted(set(self.WORDS) | set(help_section(usage, "Commands allowed")) - {"kvmredirection"})
        requests = [{"Commands": [word]} for word in words]
        for target in help_section(usage, "Commands specific to targets"):
            path = target + "[0]"
            requests.append({"t": path, "Commands": []})
            for word in help_section(run("help", target).stdout, "Allowed commands"):
                requests.append({"t": path, "Commands": [word]})
        return requests

    def test_standard_output_holds_only_json_documents(self):
        requests = share(self.requests())
        self.assertGreater(len(requests), 40)
        for request, form in itertools.product(requests, ("-ji", "-jdo")):
            with self.subTest(form=form, **request):
                full = {**login_json(self.port), **request}
                if form == "-ji":
                    result = run("-ji", write(self.tmp.name, "in.json", full))
                else:
                    result = run("-jdo", stdin=json.dumps(full) + "\n")
                documents = json_documents(result.stdout)
                self.assertTrue(documents, result.stdout + result.stderr)
                if result.returncode != 0:
                    self.assertEqual(result.returncode, 255)
                    # A failure answers with its outcome record.
                    self.assertTrue(any(document.get("ErrorCode", 0) != 0 for document in documents), documents)


class Batch(unittest.TestCase):
    def test_report_gathers_every_entry_and_removes_entry_files(self):
        with tempfile.TemporaryDirectory() as tmp:
            out = os.path.join(tmp, "out.json")
            batch = {"Commands": ["version"],
                     "batch": [{"h": "a"}, {"h": "b", "S": ["ftp"]}, {"h": "c"}, {}]}
            result = run("-ji", write(tmp, "in.json", batch), "-jo", out)
            self.assertEqual(result.returncode, 0)
            report = json.loads(result.stdout)
            with open(out) as f:
                self.assertEqual(json.load(f), report)
            self.assertEqual(report["total_devices"], 4)
            entries = report["batch_results"]
            self.assertEqual([e["host"] for e in entries], ["a", "b", "c", ""])
            self.assertEqual([e["status"] for e in entries], ["complete", "error", "complete", "complete"])
            self.assertEqual(entries[0]["data"], {"Members": [{"Version": "9.0.0.724"}]})
            self.assertNotIn("data", entries[1])
            self.assertEqual(entries[1]["elapsed_seconds"], 0)
            self.assertEqual(sorted(os.listdir(tmp)), ["in.json", "out.json"])

    def test_twenty_systems_at_once(self):
        with simulator("--systems", "20") as first, tempfile.TemporaryDirectory() as tmp:
            entries = [login_json(first + i) for i in range(20)]
            entries[7]["S"] = ["ftp"]
            out = os.path.join(tmp, "out.json")
            batch = {"Commands": ["checkconnection"], "batch": entries}
            result = run("-ji", write(tmp, "in.json", batch), "-jo", out)
            self.assertEqual(result.returncode, 0)
            report = json.loads(result.stdout)
            statuses = [e["status"] for e in report["batch_results"]]
            self.assertEqual(statuses.count("error"), 1)
            self.assertEqual(statuses[7], "error")
            self.assertEqual(report["batch_results"][0]["data"], {"Members": [{"CanConnect": True}]})
            self.assertEqual(sorted(os.listdir(tmp)), ["in.json", "out.json"])

    def test_a_batch_of_failures_still_exits_0(self):
        # Agents read each entry's "status"; the exit code speaks for the run.
        with tempfile.TemporaryDirectory() as tmp:
            batch = {"Commands": ["version"], "batch": [{"h": "a", "S": ["ftp"]}, {"h": "b", "S": ["gopher"]}]}
            result = run("-ji", write(tmp, "in.json", batch), "-jo", os.path.join(tmp, "out.json"))
            self.assertEqual(result.returncode, 0)
            report = json.loads(result.stdout)
            self.assertEqual([e["status"] for e in report["batch_results"]], ["error", "error"])

    def test_a_redirection_request_silences_activation_messages_for_every_entry(self):
        # Entries run at once: the slow system's console is activated after
        # the fast one's request has ended, and its message stays silent too.
        with simulator() as fast, simulator("--delay-ms", "300") as slow, tempfile.TemporaryDirectory() as tmp:
            words = ["textredirection", "connect", "0"]
            batch = {"batch": [{**login_json(fast), "Commands": words}, {**login_json(slow), "Commands": words}]}
            result = run("-ji", write(tmp, "in.json", batch), timeout=120)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertNotIn("ctivated successfully", result.stdout)
            documents = json_documents(result.stdout)
            report = documents.pop()
            self.assertEqual([e["status"] for e in report["batch_results"]], ["complete", "complete"])
            self.assertEqual([d["Members"][0]["Message"] for d in documents], ["OTP based TCR is successful."] * 2)

    def test_empty_batch(self):
        with tempfile.TemporaryDirectory() as tmp:
            result = run("-ji", write(tmp, "in.json", {"batch": []}))
            report = json.loads(result.stdout)
            self.assertEqual(report["batch_results"], [])
            self.assertEqual(report["total_devices"], 0)
            self.assertEqual(result.returncode, 0)


if __name__ == "__main__":
    unittest.main()
