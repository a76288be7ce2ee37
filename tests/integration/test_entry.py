"""The program entry: launch-folder check, usage, version, option errors, shell."""
import json
import os
import re
import shutil
import subprocess
import tempfile
import unittest

from dashsim_run import login_options, simulator
from vantrel_run import VANTREL, run

TRY_HELP = "Try 'vantrel help' for more information\n"
BANNER = "Vantrel v9.0.0.724\n"


class LaunchFolder(unittest.TestCase):
    def test_a_copy_outside_the_installation_refuses_to_run(self):
        with tempfile.TemporaryDirectory() as root:
            os.mkdir(os.path.join(root, "bin"))
            copy = os.path.join(root, "bin", "vantrel")
            shutil.copy(VANTREL, copy)
            for args in ([], ["version"], ["-z"]):
                result = run(*args, binary=copy)
                self.assertEqual(result.stdout, "Please launch the application from the installation folder.\n")
                self.assertEqual(result.returncode, 255)
                # What to do: which registry file sent it elsewhere, and where.
                self.assertRegex(result.stderr, r"^Registry file \S+ \(VANTREL_REGISTRY_FILE[^)]*\) records the "
                                 r"installation \S+, whose program is in \S+bin, not in " + re.escape(
                                     os.path.join(root, "bin")) + r"; run that program, or set "
                                 r"VANTREL_REGISTRY_FILE to the registry file of this installation\.\n$")

    def test_a_refusal_asked_for_json_answers_with_a_json_document(self):
        # The agent reads standard output as documents: the refusal is one.
        with tempfile.TemporaryDirectory() as root:
            os.mkdir(os.path.join(root, "bin"))
            copy = os.path.join(root, "bin", "vantrel")
            shutil.copy(VANTREL, copy)
            request = os.path.join(root, "in.json")
            with open(request, "w") as f:
                f.write('{"Commands": ["version"]}')
            for args in (["-ji", request], ["-ji", request, "-jo", os.path.join(root, "out.json")], ["-jdo"],
                         ["-v", "2", "-jdo"]):
                with self.subTest(args=args):
                    result = run(*args, binary=copy, stdin='{"Commands": ["version"]}\n')
                    self.assertEqual(result.returncode, 255)
                    answer = json.loads(result.stdout)
                    self.assertEqual((answer["ErrorCode"], answer["ErrorMessage"]),
                                     (-1, "Please launch the application from the installation folder."))
                    self.assertIn("records the installation", answer["VerboseMessage"])
                    self.assertIn("records the installation", result.stderr)

    def test_no_registry_value_refuses_to_run(self):
        with tempfile.NamedTemporaryFile("w", suffix=".reg") as registry:
            registry.write("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\n")
            registry.flush()
            advice = {
                registry.name: "Registry file %s (VANTREL_REGISTRY_FILE) records no InstallationPath under "
                               "HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvex\\Vantrel 9.0; " % registry.name,
                "/no/such/registry.reg": "Registry file not found: /no/such/registry.reg (VANTREL_REGISTRY_FILE); ",
            }
            for reg in (registry.name, "/no/such/registry.reg"):
                for args in (["version"], ["help"]):
                    result = run(*args, env={"VANTREL_REGISTRY_FILE": reg})
                    self.assertEqual(result.stdout, "Please launch the application from the installation folder.\n")
                    self.assertEqual(result.returncode, 255)
                    self.assertEqual(result.stderr, advice[reg] + "set VANTREL_REGISTRY_FILE to the registry file "
                                                                  "of this installation.\n")

    def test_without_proc_the_refusal_says_that_proc_is_needed(self):
        # A mount namespace of its own whose /proc is an empty tmpfs: the
        # program's own path cannot be read, whatever the registry file says.
        hide_proc = ["unshare", "-m", "--propagation", "private", "sh", "-c",
                     'mount -t tmpfs none /proc && exec "$0" "$@"']
        if os.geteuid() != 0 or shutil.which("unshare") is None or subprocess.run(
                hide_proc + ["true"], capture_output=True).returncode != 0:
            self.skipTest("needs root and unshare to hide /proc in a mount namespace")
        for args in (["version"], ["-h", "127.0.0.1", "enumerate", "user"]):
            with self.subTest(args=args):
                result = subprocess.run(hide_proc + [VANTREL, *args], capture_output=True, text=True, timeout=60)
                self.assertEqual(result.stdout, "Please launch the application from the installation folder.\n")
                # A sanitizer build's runtime needs /proc itself (it cannot even read its options there): its
                # own lines ("==PID==...") come in between, and its leak check at the exit fails the program.
                ours = [line for line in result.stderr.splitlines() if not line.startswith("==")]
                self.assertEqual(ours, ["vantrel needs /proc to find its own folder, and /proc/self/exe "
                                        "cannot be read: run it where /proc is mounted."], result.stderr)
                if "Sanitizer" not in result.stderr:
                    self.assertEqual(result.returncode, 255)

    def test_the_check_is_logged(self):
        with tempfile.TemporaryDirectory() as tmp:
            log = os.path.join(tmp, "debug.log")
            run("version", env={"VANTREL_DEBUG_OUTPUT": log})
            with open(log) as f:
                text = f.read()
            self.assertIn("INFO:  Fetching Installation Path $$<", text)
            self.assertIn("INFO:  Both installed path and CWD paths match. $$<", text)


class UsageAndVersion(unittest.TestCase):
    def test_no_arguments_print_the_usage_text(self):
        result = run()
        self.assertEqual(result.returncode, 0)
        self.assertTrue(result.stdout.startswith(BANNER), result.stdout[:80])
        self.assertGreater(len(result.stdout), len(BANNER))

    def test_version(self):
        result = run("version")
        self.assertEqual((result.stdout, result.stderr, result.returncode), (BANNER, "", 0))


class OptionErrors(unittest.TestCase):
    CASES = [
        (["-p", "70000", "-h", "x", "enumerate"], "Error: Invalid port number 70000\n"),
        (["-h", "x", "-p", "623,664", "enumerate"],
         "Error: Multiple Ports are specified, multiple ports are applicable only to discovery command\n"),
        (["enumerate", "processor"], "Error: Host name not specified for command enumerate\n"),
        (["-h", "x", "-T", "0", "enumerate"], "Error: Invalid timeout (must be 1-3600 seconds): 0\n"),
        (["-cert", "/no/such.pem", "-h", "x", "enumerate"],
         "Error: Certificate file not found: /no/such.pem\nVerify the file path is correct and the file is accessible.\n"),
        (["-v", "high", "version"], "Error: Invalid verbose number high\n"),
        (["-q"], "Error: Invalid option -q\n"),
        (["-h"], "Error: Host name needs to follow -h\n"),
        (["-t", "gizmo", "-h", "x", "show"], "Error: Invalid target 'gizmo'\n"),
        (["-l", "http:1", "listenevents"],
         "Error: Ports for both http and https need to be provided separated by a comma. "
         "Example: vantrel -l http:8080,https:8081 listenevents\n"),
    ]

    def test_each_error_gives_its_message_and_exit_code_255(self):
        for args, message in self.CASES:
            with self.subTest(args=args):
                result = run(*args)
                self.assertEqual(result.stderr, message + TRY_HELP)
                self.assertEqual(result.stdout, "")
                self.assertEqual(result.returncode, 255)


class Shell(unittest.TestCase):
    SHELL_BANNER = "\nVantrel Command Line Interface 9.0.0.724\n\n"

    def test_exit_and_quit_end_the_shell(self):
        for line in ("exit\n", "quit now\n", "\n", ""):
            with self.subTest(line=line):
                result = run("shell", stdin=line)
                self.assertTrue(result.stdout.startswith("\n" + self.SHELL_BANNER + "vantrel>"), result.stdout)
                self.assertEqual(result.returncode, 0)

    def test_exit_and_quit_leave_even_when_the_parser_refuses_the_line(self):
        # The line after the leaving one must never run: it would print the version banner.
        cases = [
            {"name": "quit without a host", "start": [], "line": "quit"},
            {"name": "quit and more words without a host", "start": [], "line": "quit now"},
            {"name": "exit after an unknown target", "start": [], "line": "-t nosuch[0] exit"},
            {"name": "quit after an unknown target", "start": ["-h", "host"], "line": "-t nosuch[0] quit"},
            {"name": "quit with a port list", "start": ["-h", "host"], "line": "-p 1,2 quit"},
            # Options the parser refuses before it reaches the command word.
            {"name": "exit after an unknown option", "start": [], "line": "-z exit"},
            {"name": "exit after a port that is no number", "start": [], "line": "-p abc exit"},
            {"name": "exit after a timeout out of range", "start": [], "line": "-T 0 exit"},
            {"name": "quit after an unknown scheme", "start": ["-h", "host"], "line": "-S ftp quit"},
            {"name": "exit after a flag and a value", "start": [], "line": "-C -u x exit now"},
        ]
        for case in cases:
            with self.subTest(case["name"]):
                result = run(*case["start"], "shell", stdin=case["line"] + "\nversion\n\n")
                self.assertEqual(result.stdout, "\n" + self.SHELL_BANNER + "vantrel>\n", result.stderr)
                self.assertEqual(result.returncode, 0)

    def test_version_prints_the_version_and_nothing_else(self):
        result = run("shell", stdin="version\n\n")
        self.assertEqual(result.stdout, "\n" + self.SHELL_BANNER + "vantrel>" + BANNER + "\nvantrel>\n\n")
        self.assertEqual((result.stderr, result.returncode), ("", 0))

    def test_a_refused_line_runs_nothing_and_the_shell_goes_on(self):
        lines = "-t nosuch[0] enumerate user\n-p 1,2 enumerate user\n-T 0 enumerate user\nenumerate user\n\n"
        with simulator() as port:
            result = run(*login_options(port), "shell", stdin=lines)
        for message in ("Error: Invalid target 'nosuch[0]'",
                        "Error: Multiple Ports are specified, multiple ports are applicable only to discovery command",
                        "Error: Invalid timeout (must be 1-3600 seconds): 0"):
            self.assertIn(message, result.stderr)
        self.assertEqual(result.stdout.count("User id"), result.stdout.split("vantrel>")[4].count("User id"),
                         "only the last line listed the accounts")
        self.assertIn("User id", result.stdout)
        self.assertEqual(result.stdout.count("vantrel>"), 5)
        self.assertEqual(result.returncode, 0)

    def test_every_line_starts_from_the_start_up_options(self):
        lines = "-h other-host -q\nenumerate user\n\n"
        without_host = run("shell", stdin=lines)
        self.assertIn("Error: Invalid option -q", without_host.stderr)
        self.assertIn("Error: Host name not specified for command enumerate", without_host.stderr)

        with simulator() as port:
            with_host = run(*login_options(port), "shell", stdin=lines)
        self.assertNotIn("Host name not specified", with_host.stderr)
        self.assertIn("admin", with_host.stdout, "the line ran against the start-up host")
        self.assertEqual(with_host.stdout.count("vantrel>"), 3)
        self.assertEqual(with_host.returncode, 0)

    def test_a_line_of_options_only_runs_nothing(self):
        result = run("shell", stdin="-h host\n\n")
        self.assertEqual(result.stdout, "\n" + self.SHELL_BANNER + "vantrel>vantrel>\n\n")
        self.assertEqual(result.stderr, "")


if __name__ == "__main__":
    unittest.main()
