"""Messages, exit codes and JSON documents of the real vantrel program for path
words and command words that are refused or not served yet, in text and JSON mode.

Exit code -1 reaches the shell as 255.
"""

import json
import os
import subprocess
import unittest

from dashsim_run import ClassSimulatorCase, login_json, login_options

STAGE = os.environ.get("VANTREL_STAGE", "")
VANTREL = os.path.join(STAGE, "bin", "vantrel")
FAILED = 255
TRY_HELP = "Try 'vantrel help' for more information\n"
# What a command answers while the layer that serves it is not linked in.
NOT_SUPPORTED = "Function not supported."


def run(args, stdin=None):
    env = dict(os.environ)
    env.pop("VANTREL_DEBUG_OUTPUT", None)
    done = subprocess.run([VANTREL, *args], input=stdin, capture_output=True, text=True,
                          env=env, timeout=60)
    return done.returncode, done.stdout, done.stderr


def result_document(code, message, verbose=""):
    """The OutputResult text as JsonCpp's styled writer gives it."""
    def quoted(text):
        return json.dumps(text)
    return ("{\n\t\"ErrorCode\" : %d,\n\t\"ErrorMessage\" : %s,\n\t\"VerboseMessage\" : %s\n}"
            % (code, quoted(message), quoted(verbose)))


class WithSimulator(ClassSimulatorCase, unittest.TestCase):
    """Commands that reach a system talk to the simulator, which answers at once."""


@unittest.skipUnless(os.path.isfile(VANTREL), "VANTREL_STAGE holds no bin/vantrel")
class TextModeTest(WithSimulator):
    def test_invalid_target_words_are_refused_before_anything_runs(self):
        # (path, the path word that the message quotes)
        cases = [("fann", "fann"), ("Fan[1]", "Fan[1]"), ("fann/fan[1]", "fann"),
                 ("[3]", "[3]"), ("fan]3[", "fan]3[")]
        for path, word in cases:
            with self.subTest(path=path):
                rc, out, err = run(["-h", "127.0.0.1", "-t", path, "show"])
                self.assertEqual(rc, FAILED)
                self.assertEqual(out, "")
                self.assertEqual(err, "Error: Invalid target '%s'\n%s" % (word, TRY_HELP))

    def test_path_words_after_the_first_are_answered_by_the_walk(self):
        # A word below a target, and the first word's instance part, are refused
        # in the catalog's words, with or without a command word.
        cases = [
            {"path": "battery[0]/foo[1]", "error": "Invalid target path at 'foo[1]'\n"},
            {"path": "battery[0]/foo", "error": "Invalid instance number in 'foo'\n"},
            {"path": "fan[1]/fann", "error": "Invalid instance number in 'fann'\n"},
            {"path": "battery[0]/bios[x]", "error": "Invalid instance number in 'bios[x]'\n"},
            {"path": "memory", "error": "Invalid instance number in 'memory'\n"},
            {"path": "computersystem[0]/memory", "error": "Invalid instance number in 'memory'\n"},
        ]
        for case in cases:
            for words in (["show"], []):
                with self.subTest(path=case["path"], words=words):
                    rc, out, err = run([*login_options(self.port), "-t", case["path"], *words])
                    self.assertEqual((rc, out.strip(), err), (FAILED, "", case["error"]))

    def test_a_path_without_a_command_word_is_answered_by_its_last_target(self):
        # Nothing is opened: no host is needed.
        _, memory_help, _ = run(["-t", "memory[0]"])
        _, system_help, _ = run(["-t", "computersystem[0]"])
        self.assertIn("Allowed commands", memory_help)
        self.assertNotEqual(memory_help, system_help)
        cases = [
            {"path": "computersystem[0]/memory[0]", "out": memory_help, "err": ""},
            {"path": "computersystem[0]", "out": system_help, "err": ""},
            # These two have no help for a missing word.
            {"path": "serviceprocessor[0]", "out": "\n\n", "err": "Invalid Command\n"},
            {"path": "indicationfilter[0]", "out": "\n\n", "err": "Invalid Command\n"},
        ]
        for case in cases:
            with self.subTest(path=case["path"]):
                self.assertEqual(run(["-t", case["path"]]), (FAILED, case["out"], case["err"]))

    def test_instance_suffixes_pass_the_vocabulary_and_never_end_as_success(self):
        # The word before "[" is a target word, so the path reaches the command tree,
        # which answers for the instance part; without it the command fails cleanly.
        # (fan[*] selects every fan and shows the first: test_fan_powersupply.py)
        for path in ["fan[ 3]", "fan[-5]", "fan[2]x", "fan[99999999999]"]:
            with self.subTest(path=path):
                rc, out, err = run([*login_options(self.port), "-t", path, "show"])
                self.assertEqual(rc, FAILED)
                self.assertNotIn("Invalid target '", err)
                self.assertNotEqual(err, "")

    def test_a_word_that_is_no_command_is_refused(self):
        rc, out, err = run([*login_options(self.port), "Discover"])
        self.assertEqual(rc, FAILED)
        self.assertEqual(err, "Error: Invalid command 'Discover'\n")

    def test_help_words_and_an_empty_command_succeed(self):
        for args in [["help"], ["-h", "127.0.0.1", "textredirection"],
                     ["-h", "127.0.0.1", "softwareupdate", "stop"]]:
            with self.subTest(args=" ".join(args)):
                rc, out, err = run(args)
                self.assertEqual(rc, 0)
                self.assertNotEqual(out.strip(), "")
                self.assertNotIn(NOT_SUPPORTED, out + err)
        rc, out, err = run(["-h", "127.0.0.1"])
        self.assertEqual((rc, out, err), (0, "\n\n", ""))


@unittest.skipUnless(os.path.isfile(VANTREL), "VANTREL_STAGE holds no bin/vantrel")
class JsonModeTest(WithSimulator):
    def setUp(self):
        _, out, _ = run(["-jdo"], stdin='{"t":"fann","Commands":["show"]}\n')
        try:
            probe = json.loads(out)
        except ValueError:
            probe = {}
        if probe.get("ErrorMessage") in (None, NOT_SUPPORTED):
            self.skipTest("JSON input is not built in yet")

    def run_json(self, request):
        rc, out, err = run(["-jdo"], stdin=json.dumps(request) + "\n")
        return rc, out, err, json.loads(out)

    def test_invalid_target_word_is_one_result_document(self):
        rc, out, err, document = self.run_json(
            {"h": "127.0.0.1", "t": "fann/computersystem", "Commands": ["show"]})
        self.assertEqual(rc, FAILED)
        self.assertEqual(out, result_document(1, "Error: Invalid target 'fann'"))
        self.assertEqual(err, "")
        self.assertEqual(document["ErrorCode"], 1)

    def test_a_word_below_a_target_is_refused_by_the_walk(self):
        for path, message in [("battery[0]/foo[1]", "Invalid target path at 'foo[1]'"),
                              ("battery[0]/foo", "Invalid instance number in 'foo'")]:
            with self.subTest(path=path):
                rc, out, err, document = self.run_json({**login_json(self.port), "t": path, "Commands": ["show"]})
                self.assertEqual((rc, out.strip(), err), (FAILED, result_document(-1, message), ""))

    def test_failures_carry_a_non_zero_error_code(self):
        login = login_json(self.port)
        requests = [
            {**login, "t": "fan[ 3]", "Commands": ["show"]},
            {**login, "t": "fan[-5]", "Commands": ["show"]},
            {**login, "t": "fan[2]x", "Commands": ["show"]},
            {**login, "Commands": ["raw", "ei"]},
        ]
        for request in requests:
            with self.subTest(request=request):
                rc, out, err, document = self.run_json(request)
                self.assertEqual(sorted(document), ["ErrorCode", "ErrorMessage", "VerboseMessage"])
                self.assertNotEqual(document["ErrorCode"], 0)
                self.assertNotIn("Invalid target '", document["ErrorMessage"])
                self.assertEqual(err, "")


if __name__ == "__main__":
    unittest.main()
