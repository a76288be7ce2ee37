"""Refusals and failures end with exit code 255 and say why, so a script that
checks the exit code is never told that a command succeeded when nothing was done."""
import json
import os
import tempfile
import unittest

from dashsim_run import login_json, login_options, simulator
from vantrel_run import VANTREL, run

FAILED = 255
LAUNCH = "Please launch the application from the installation folder.\n"


def result_document(code, message, verbose=""):
    return ("{\n\t\"ErrorCode\" : %d,\n\t\"ErrorMessage\" : %s,\n\t\"VerboseMessage\" : %s\n}"
            % (code, json.dumps(message), json.dumps(verbose)))


@unittest.skipUnless(os.path.isfile(VANTREL), "VANTREL_STAGE holds no bin/vantrel")
class ExitCodes(unittest.TestCase):
    def test_refusals_and_failures_exit_255_with_their_message(self):
        with simulator() as port, tempfile.TemporaryDirectory() as tmp:
            registry = os.path.join(tmp, "other.reg")
            with open(registry, "w") as f:
                f.write("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\n")
            show = json.dumps({**login_json(port), "Commands": ["show"]}) + "\n"
            # A command's text output stands between empty lines.
            usage = "\n" + run().stdout + "\n"
            # (name, arguments, standard input, environment, standard output)
            cases = [
                ("not started from the installation", ["version"], "", {"VANTREL_REGISTRY_FILE": registry}, LAUNCH),
                # The usage text stays, but nothing was shown: a script must not read success.
                ("show at the root", ["show"], "", None, usage),
                ("show at the root with a system", [*login_options(port), "show"], "", None, usage),
                # -jdo prints its documents between line ends.
                ("show at the root, JSON", ["-jdo"], show, None, "\n" + result_document(-1, "Invalid Command") + "\n"),
            ]
            for name, args, stdin, env, stdout in cases:
                with self.subTest(name):
                    result = run(*args, stdin=stdin, env=env)
                    self.assertEqual(result.stdout, stdout)
                    self.assertEqual(result.returncode, FAILED)

    def test_show_at_the_root_writes_its_failure_to_the_result_file(self):
        with simulator() as port, tempfile.TemporaryDirectory() as tmp:
            request, answer = os.path.join(tmp, "in.json"), os.path.join(tmp, "out.json")
            with open(request, "w") as f:
                json.dump({**login_json(port), "Commands": ["show"]}, f)
            result = run("-ji", request, "-jo", answer)
            self.assertEqual(result.returncode, FAILED)
            with open(answer) as f:
                self.assertEqual(f.read(), result_document(-1, "Invalid Command"))


if __name__ == "__main__":
    unittest.main()
