"""Text console redirection end to end: the simulator's text console is bound
to an SSH endpoint served by Debian's sshd on a loopback port. starttcr runs
its five steps and hands the session to the terminal program (a recording
stand-in, and once the real plink in batch mode), with the one-time password
in an owner-only file; JSON start answers with the start details."""
import fcntl
import getpass
import json
import os
import re
import select
import shutil
import signal
import socket
import stat
import subprocess
import tempfile
import termios
import time
import unittest

import private_network
from dashsim_run import DESKTOP, PASSWORD, login_json, login_options, simulator
from vantrel_run import VANTREL, default_signals, dumps_cores, run, skip_unless_cores_land_in, with_core_dumps
from sshd_peer import SshdPeer
from handover_signals import running

SECRET = "otp-fixture-Q7v2"
# vantrel with its waits twenty times as short (QuickWaits.cpp).
QUICK = os.path.join(os.path.dirname(VANTREL), "vantrel-quick-waits")
STEPS = ["Step [1/5] Session activated successfully", "Step [2/5] Rebooting the system ... done",
         "Step [3/5] Waiting for the system to boot ", "Step [4/5] Putty launched. Waiting for putty to close",
         "Step [5/5] Text Console Redirection session closed", "Text Redirection Successful"]

# Records its arguments and what the password file holds, as a terminal
# program would read it.
STAND_IN = """#!/bin/sh
out="$TCR_RECORD"
printf '%s\\n' "$@" > "$out.args"
while [ $# -gt 0 ]; do
  if [ "$1" = "-pwfile" ]; then
    cat "$2" > "$out.password"
    stat -c '%a' "$2" > "$out.mode"
    echo "$2" > "$out.path"
  fi
  shift
done
"""

# Debian's plink in batch mode: the server's key pinned, our key, and a
# command that leaves a mark, so the session itself is shown to have run.
PLINK = """#!/bin/sh
exec plink -batch -hostkey "$TCR_HOSTKEY" -i "$TCR_PPK" "$@" "echo tcr-session > $TCR_RECORD.plink"
"""

# Terminal programs whose session fails: plink in batch mode abandons a
# server whose host key it has no way to confirm; the other gives up by itself.
PLINK_UNPINNED = """#!/bin/sh
exec plink -batch "$@" true
"""
FAILING = """#!/bin/sh
exit 3
"""
# A terminal program whose session lasts until it is ended; it leaves its pid.
LASTING = """#!/bin/sh
echo $$ > "$TCR_RECORD.pid"
exec sleep 120
"""
# One slow to end: asked to end (SIGTERM), it notes so and carries on; only
# SIGKILL ends it.
SLOW_TO_END = """#!/bin/sh
trap 'touch "$TCR_RECORD.asked"' TERM
trap '' INT HUP
echo $$ > "$TCR_RECORD.pid"
while :; do sleep 0.1; done
"""


def wait_for_port(port, seconds=10):
    deadline = time.time() + seconds
    while time.time() < deadline:
        with socket.socket() as s:
            if s.connect_ex(("127.0.0.1", port)) == 0:
                return True
        time.sleep(0.05)
    return False


def read_until(stream, text, seconds):
    """What `stream` gives until `text` has come (or it ends, or `seconds` pass)."""
    seen = b""
    deadline = time.time() + seconds
    while text not in seen and time.time() < deadline:
        chunk = stream.read1(4096) if hasattr(stream, "read1") else stream.read(1)
        if not chunk:
            break
        seen += chunk
    return seen


def start_on_own_terminal(argv, env):
    """Starts `argv` on a new pseudo-terminal as the leader of its own session,
    the terminal its controlling one (a login shell's place); (process, the
    terminal's other end). Closing that end hangs the terminal up, as closing
    its window or losing the SSH connection does."""
    controller, terminal = os.openpty()

    def own_terminal():
        default_signals()
        fcntl.ioctl(0, termios.TIOCSCTTY, 0)
    try:
        process = subprocess.Popen(argv, cwd=os.path.dirname(argv[0]), stdin=terminal, stdout=terminal,
                                   stderr=terminal, env=env, start_new_session=True, preexec_fn=own_terminal)
    finally:
        os.close(terminal)
    return process, controller


class TerminalOutput:
    """What a program writes to its terminal, read at the terminal's other end."""

    def __init__(self, controller):
        self.controller = controller

    def read1(self, size):
        """Up to `size` bytes once some have come; nothing when none came
        within two minutes or the program closed its side."""
        if not select.select([self.controller], [], [], 120)[0]:
            return b""
        try:
            return os.read(self.controller, size)
        except OSError:  # EIO: the program's side is closed
            return b""

    def close(self):
        if self.controller >= 0:
            os.close(self.controller)
            self.controller = -1


def wait_for_file(path, seconds):
    deadline = time.time() + seconds
    while not os.path.exists(path) and time.time() < deadline:
        time.sleep(0.05)


@unittest.skipUnless(os.path.exists("/usr/sbin/sshd") and shutil.which("ssh-keygen"), "OpenSSH is not installed")
class TextRedirectionTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # sshd binds the port the test found free.
        private_network.enter_or_skip()
        cls.tmp = tempfile.TemporaryDirectory()
        d = cls.tmp.name
        cls.sshd = SshdPeer(d)
        cls.ssh_port = cls.sshd.port
        if not wait_for_port(cls.ssh_port):
            cls.tearDownClass()
            raise RuntimeError("sshd did not start")

        # The text console's endpoint reports that sshd's port, and the
        # one-time login names the user sshd lets in with our key.
        with open(DESKTOP) as f:
            fixture = json.load(f)
        cimv2 = fixture["namespaces"]["root/cimv2"]
        for row in cimv2["CIM_TCPProtocolEndpoint"]:
            if row["Name"] == "TCP-SSH0":
                row["PortNumber"] = cls.ssh_port
        cimv2["CIM_SharedCredential"][0]["RemoteID"] = getpass.getuser()
        cls.fixture = os.path.join(d, "fixture.json")
        with open(cls.fixture, "w") as f:
            json.dump(fixture, f)

        for name, text in (("stand-in", STAND_IN), ("plink-batch", PLINK), ("plink-unpinned", PLINK_UNPINNED),
                           ("failing", FAILING), ("lasting", LASTING), ("slow-to-end", SLOW_TO_END)):
            path = os.path.join(d, name)
            with open(path, "w") as f:
                f.write(text)
            os.chmod(path, 0o755)

    @classmethod
    def tearDownClass(cls):
        cls.sshd.close()
        cls.tmp.cleanup()

    def setUp(self):
        self.context = simulator(fixture=self.fixture)
        self.port = self.context.__enter__()
        self.record = os.path.join(self.tmp.name, "record-" + self.id().rsplit(".", 1)[-1])
        self.log = self.record + ".log"

    def tearDown(self):
        self.context.__exit__(None, None, None)

    def vantrel(self, *args, terminal="stand-in", env=None):
        environment = {"VANTREL_TERMINAL_PROGRAM": os.path.join(self.tmp.name, terminal),
                       "TCR_RECORD": self.record, "VANTREL_DEBUG_OUTPUT": self.log, **(env or {})}
        return run(*login_options(self.port), *args, env=environment, timeout=120)

    def json_request(self, words):
        path = self.record + ".json"
        with open(path, "w") as f:
            json.dump({**login_json(self.port), "Commands": words}, f)
        result = run("-ji", path, env={"VANTREL_DEBUG_OUTPUT": self.log})
        return result, json.loads(result.stdout)

    def enabled_state(self):
        result = self.vantrel("-t", "textredirection[0]", "show")
        return [line.split(": ", 1)[1] for line in result.stdout.splitlines() if line.startswith("Enabled State")][0]

    def read(self, suffix):
        with open(self.record + suffix) as f:
            return f.read()

    def test_starttcr_hands_the_one_time_password_in_a_file_and_disables_after(self):
        result = self.vantrel("-t", "textredirection[0]", "starttcr")
        self.assertEqual(result.returncode, 0, result.stderr)
        positions = [result.stdout.find(step) for step in STEPS]
        self.assertNotIn(-1, positions, result.stdout)
        self.assertEqual(positions, sorted(positions))

        args = self.read(".args").splitlines()
        password_file = self.read(".path").strip()
        self.assertEqual(args, ["-ssh", "-P", str(self.ssh_port), "-l", getpass.getuser(), "-pwfile", password_file,
                                "127.0.0.1"])
        self.assertEqual(self.read(".password"), SECRET)
        self.assertEqual(self.read(".mode").strip(), "600")
        self.assertFalse(os.path.exists(password_file), "removed once the terminal has ended")
        self.assertEqual(self.enabled_state(), "Disabled")
        with open(self.log) as f:
            self.assertNotIn(SECRET, f.read())

        # Not disabled any more: refused, nothing started again.
        self.vantrel("-t", "textredirection[0]", "activate")
        refused = self.vantrel("-t", "textredirection[0]", "starttcr")
        self.assertEqual(refused.returncode, 255)
        self.assertIn("Text Redirection state should be in disabled state", refused.stderr)

    def test_interactive_connect_starts_the_chosen_console_and_disconnect_lists_none_left(self):
        result = run(*login_options(self.port), "textredirection", "connect", stdin="0\n",
                     env={"VANTREL_TERMINAL_PROGRAM": os.path.join(self.tmp.name, "stand-in"),
                          "TCR_RECORD": self.record}, timeout=120)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        for text in ("Text Redirection Instance 0", "Choose valid instance number from the above list : ",
                     "Step [1/5] Session activated successfully", "Connecting... ",
                     "Using with one time use password."):
            self.assertIn(text, result.stdout)
        self.assertEqual(self.read(".password"), SECRET)
        self.assertEqual(self.enabled_state(), "Disabled")

        none = run(*login_options(self.port), "textredirection", "disconnect", stdin="0\n")
        self.assertIn("No Text Redirection Service is currently enabled.", none.stdout)

    @unittest.skipUnless(shutil.which("plink") and shutil.which("puttygen"), "PuTTY's tools are not installed")
    def test_starttcr_runs_the_real_plink_against_sshd(self):
        d = self.tmp.name
        ppk = os.path.join(d, "user.ppk")
        if not os.path.exists(ppk):
            subprocess.run(["puttygen", os.path.join(d, "user"), "-O", "private", "-o", ppk], check=True,
                           capture_output=True)
        fingerprint = subprocess.run(["ssh-keygen", "-l", "-E", "sha256", "-f", os.path.join(d, "host.pub")],
                                     check=True, capture_output=True, text=True).stdout.split()[1]
        result = self.vantrel("-t", "textredirection[0]", "starttcr", terminal="plink-batch",
                              env={"TCR_HOSTKEY": fingerprint, "TCR_PPK": ppk})
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(self.read(".plink"), "tcr-session\n")
        self.assertEqual(self.enabled_state(), "Disabled")

    def test_a_terminal_program_that_fails_fails_the_session(self):
        rows = [
            dict(name="starttcr, terminal exits 3", terminal="failing", words=["-t", "textredirection[0]", "starttcr"]),
            dict(name="interactive connect, terminal exits 3", terminal="failing",
                 words=["textredirection", "connect"], stdin="0\n"),
            dict(name="starttcr, plink abandons an unknown host key", terminal="plink-unpinned", needs="plink",
                 words=["-t", "textredirection[0]", "starttcr"]),
        ]
        for row in rows:
            with self.subTest(row["name"]):
                if row.get("needs") and not shutil.which(row["needs"]):
                    self.skipTest("%s is not installed" % row["needs"])
                environment = {"VANTREL_TERMINAL_PROGRAM": os.path.join(self.tmp.name, row["terminal"]),
                               "TCR_RECORD": self.record, "VANTREL_DEBUG_OUTPUT": self.log,
                               # plink's own store of host keys: empty.
                               "HOME": self.tmp.name}
                result = run(*login_options(self.port), *row["words"], stdin=row.get("stdin", ""), env=environment,
                             timeout=120)
                self.assertEqual(result.returncode, 255, result.stdout + result.stderr)
                self.assertNotIn("Text Redirection Successful", result.stdout)
                self.assertNotIn("Step [5/5]", result.stdout)
                self.assertIn("Error: The terminal program ended with exit code ", result.stderr)
                self.assertEqual(self.enabled_state(), "Disabled", "the failed session is not left enabled")

    def test_a_failed_or_interrupted_start_leaves_the_access_point_disabled(self):
        # Each row: the terminal program, and when the command is interrupted
        # (None: it fails by itself; "closed terminal": vantrel runs on a
        # terminal of its own, whose other end is closed then).
        rows = [
            dict(name="terminal program missing", terminal="missing", signal=None,
                 message="Error: PuTTY binary not found at path: "),
            dict(name="SIGINT in the boot wait", terminal="stand-in", signal=signal.SIGINT,
                 when="Step [3/5] Waiting for the system to boot "),
            dict(name="SIGTERM while the terminal program runs", terminal="lasting", signal=signal.SIGTERM,
                 when="Step [4/5]"),
            dict(name="SIGHUP while the terminal program runs", terminal="lasting", signal=signal.SIGHUP,
                 when="Step [4/5]"),
            # The terminal's hang-up reaches vantrel alone (its session's
            # leader), and its writes to that terminal fail from then on.
            dict(name="closed terminal while the terminal program runs", terminal="lasting",
                 signal="closed terminal", when="Step [4/5]"),
            dict(name="interactive connect, SIGINT while the terminal program runs", terminal="lasting",
                 signal=signal.SIGINT, when="Connecting... ", words=["textredirection", "connect"], stdin=b"0\n"),
            # A second signal while vantrel waits for a terminal program slow
            # to end cuts the undo short: the access point may stay enabled,
            # but the password and the program go.
            dict(name="a second Ctrl+C while the terminal program is slow to end", terminal="slow-to-end",
                 signal=signal.SIGINT, second=signal.SIGINT, when="Step [4/5]"),
            dict(name="Ctrl+C, then SIGTERM while the terminal program is slow to end", terminal="slow-to-end",
                 signal=signal.SIGINT, second=signal.SIGTERM, when="Step [4/5]"),
        ]
        for row in rows:
            with self.subTest(row["name"]):
                for suffix in (".pid", ".asked"):
                    if os.path.exists(self.record + suffix):
                        os.remove(self.record + suffix)
                # Where the one-time password's folder is made.
                temporary = tempfile.mkdtemp(dir=self.tmp.name)
                environment = {**os.environ, "VANTREL_TERMINAL_PROGRAM": os.path.join(self.tmp.name, row["terminal"]),
                               "TCR_RECORD": self.record, "TMPDIR": temporary}
                environment.pop("VANTREL_DEBUG_OUTPUT", None)
                words = row.get("words", ["-t", "textredirection[0]", "starttcr"])
                argv = [VANTREL, *login_options(self.port), *words]
                if row["signal"] == "closed terminal":
                    process, terminal = start_on_own_terminal(argv, environment)
                    output = TerminalOutput(terminal)
                else:
                    process = subprocess.Popen(argv, cwd=os.path.dirname(VANTREL), stdin=subprocess.PIPE,
                                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=environment,
                                               preexec_fn=default_signals)
                    process.stdin.write(row.get("stdin", b""))
                    process.stdin.close()
                    process.stdin = None  # already at its end for communicate
                    output = process.stdout
                try:
                    if row["signal"] is not None:
                        seen = read_until(output, row["when"].encode(), 120)
                        self.assertIn(row["when"].encode(), seen)
                        if row["terminal"] != "stand-in":
                            wait_for_file(self.record + ".pid", 30)
                        if row["signal"] == "closed terminal":
                            output.close()
                        else:
                            process.send_signal(row["signal"])
                        if "second" in row:
                            wait_for_file(self.record + ".asked", 30)
                            self.assertTrue(os.path.exists(self.record + ".asked"), "the terminal program was not "
                                            "asked to end")
                            process.send_signal(row["second"])
                    # The output is read once a terminal program left
                    # running (which holds it open) is ended.
                    process.wait(timeout=60)
                finally:
                    if process.poll() is None:
                        process.kill()
                    terminal_left = False
                    if os.path.exists(self.record + ".pid"):
                        with open(self.record + ".pid") as f:
                            terminal = int(f.read())
                        terminal_left = running(terminal)
                        if terminal_left:
                            os.kill(terminal, signal.SIGKILL)
                    out, err = process.communicate()
                    if row["signal"] == "closed terminal":
                        err = b"(written to the closed terminal)"
                    if "second" in row:
                        # The undo was cut short: the next row starts from a
                        # disabled access point.
                        self.vantrel("-t", "textredirection[0]", "disable")
                if row["signal"] is None:
                    self.assertEqual(process.returncode, 255)
                    self.assertIn(row["message"], err.decode())
                elif row["signal"] == "closed terminal":
                    self.assertEqual(process.returncode, -signal.SIGHUP)
                else:
                    self.assertEqual(process.returncode, -row.get("second", row["signal"]), err.decode())
                self.assertFalse(terminal_left, "the terminal program ends with the command")
                self.assertEqual(os.listdir(temporary), [], "the one-time password's folder is removed")
                self.assertEqual(self.enabled_state(), "Disabled")

    def test_a_core_dump_during_a_start_holds_no_password(self):
        # Ctrl+\\ with core dumps on, while the terminal program runs: the
        # start holds the login password and the one-time password then.
        cores = tempfile.mkdtemp(dir=self.tmp.name)
        skip_unless_cores_land_in(self, cores)
        environment = with_core_dumps({**os.environ, "VANTREL_TERMINAL_PROGRAM": os.path.join(self.tmp.name, "lasting"),
                                       "TCR_RECORD": self.record})
        environment.pop("VANTREL_DEBUG_OUTPUT", None)
        process = subprocess.Popen([VANTREL, *login_options(self.port), "-t", "textredirection[0]", "starttcr"],
                                   cwd=cores, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, env=environment, preexec_fn=dumps_cores)
        terminal = None
        try:
            self.assertIn(b"Step [4/5]", read_until(process.stdout, b"Step [4/5]", 120))
            wait_for_file(self.record + ".pid", 30)
            with open(self.record + ".pid") as f:
                terminal = int(f.read())
            process.send_signal(signal.SIGQUIT)
            process.wait(timeout=60)
        finally:
            if process.poll() is None:
                process.kill()
            if terminal is not None and running(terminal):
                os.kill(terminal, signal.SIGKILL)
            process.communicate()
        self.assertEqual(process.returncode, -signal.SIGQUIT)
        for name in os.listdir(cores):
            with open(os.path.join(cores, name), "rb") as f:
                dump = f.read()
            # Not assertNotIn: it would print the whole core.
            self.assertFalse(PASSWORD.encode() in dump, name + " holds the login password")
            self.assertFalse(SECRET.encode() in dump, name + " holds the one-time password")

    @unittest.skipUnless(shutil.which("strace"), "strace is not installed")
    def test_a_start_asks_the_system_once_whether_its_terminal_program_starts(self):
        # Each trial start is a child of ours asking to be traced: under strace
        # it is refused that (the file is judged instead), but the count of
        # the asks is the count of trials. The launch itself asks nothing.
        rows = [
            dict(name="starttcr", words=["-t", "textredirection[0]", "starttcr"]),
            dict(name="interactive connect", words=["textredirection", "connect"], stdin="0\n"),
            dict(name="start after activate", words=["-t", "textredirection[0]", "start"], activate=True),
        ]
        trace = self.record + ".strace"
        for row in rows:
            with self.subTest(row["name"]):
                if os.path.exists(self.record + ".args"):
                    os.remove(self.record + ".args")
                if row.get("activate"):
                    self.assertEqual(self.vantrel("-t", "textredirection[0]", "activate").returncode, 0)
                env = {k: v for k, v in os.environ.items() if k != "VANTREL_DEBUG_OUTPUT"}
                env.update({"VANTREL_TERMINAL_PROGRAM": os.path.join(self.tmp.name, "stand-in"),
                            "TCR_RECORD": self.record,
                            # LeakSanitizer cannot run under ptrace.
                            "ASAN_OPTIONS": env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"})
                result = subprocess.run(["strace", "-f", "-qq", "-e", "trace=ptrace", "-e", "signal=none", "-o",
                                         trace, VANTREL, *login_options(self.port), *row["words"]],
                                        input=row.get("stdin", ""), capture_output=True, text=True, env=env,
                                        cwd=os.path.dirname(VANTREL), timeout=120)
                if result.returncode != 0 and "strace:" in result.stderr:
                    self.skipTest("strace cannot trace here: " + result.stderr.strip())
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                self.assertIn("-pwfile", self.read(".args").splitlines(), "the terminal program ran")
                with open(trace) as f:
                    self.assertEqual(f.read().count("PTRACE_TRACEME"), 1)
                self.assertEqual(self.enabled_state(), "Disabled")

    def test_a_terminal_program_changed_after_its_check_fails_its_own_launch(self):
        # Asked about once, before the reboot: a program that is gone or
        # broken by the time it is launched fails that launch, which says so.
        without_libc = os.path.join(self.tmp.name, "without-libc")
        with open("/bin/true", "rb") as f:
            elf = f.read()
        with open(without_libc, "wb") as f:
            f.write(elf.replace(b"libc.so.6", b"libq.so.6"))
        os.chmod(without_libc, 0o755)
        rows = [
            dict(name="removed", change=os.remove,
                 message="could not be started: No such file or directory"),
            dict(name="its shared library gone", change=lambda path: shutil.copy(without_libc, path),
                 message="Error: The terminal program ended with exit code 127"),
        ]
        terminal = os.path.join(self.tmp.name, "changing")
        for row in rows:
            with self.subTest(row["name"]):
                with open(terminal, "w") as f:
                    f.write(STAND_IN)
                os.chmod(terminal, 0o755)
                environment = {**os.environ, "VANTREL_TERMINAL_PROGRAM": terminal, "TCR_RECORD": self.record}
                environment.pop("VANTREL_DEBUG_OUTPUT", None)
                process = subprocess.Popen([VANTREL, *login_options(self.port), "-t", "textredirection[0]",
                                            "starttcr"], cwd=os.path.dirname(VANTREL), stdin=subprocess.DEVNULL,
                                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=environment)
                try:
                    # The boot wait's first round lasts seconds.
                    seen = read_until(process.stdout, b"Step [3/5] Waiting for the system to boot ", 120)
                    self.assertIn(b"Step [3/5]", seen)
                    row["change"](terminal)
                    out, err = process.communicate(timeout=60)
                finally:
                    if process.poll() is None:
                        process.kill()
                        process.communicate()
                self.assertEqual(process.returncode, 255, (seen + out + err).decode())
                self.assertIn(row["message"], err.decode())
                self.assertNotIn(b"Text Redirection Successful", seen + out)
                self.assertEqual(self.enabled_state(), "Disabled")

    def test_the_one_time_password_is_masked_in_the_verbose_dump(self):
        output = self.record + ".out"
        result = self.vantrel("-v", "2", "-o", output, "-t", "textredirection[0]", "starttcr")
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(output) as f:
            written = f.read()
        for name, text in (("standard output", result.stdout), ("-o file", written)):
            # Compared as flags: a failure must not print the dump itself.
            self.assertTrue("Secret>********</" in text, name)
            self.assertFalse(SECRET in text, name)
        self.assertEqual(self.read(".password"), SECRET, "the terminal still gets it")

    def test_json_connect_answers_the_start_details_and_failures_fail(self):
        result, answer = self.json_request(["textredirection", "connect", "0"])
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertEqual(answer, {"Members": [{
            "HostName": "127.0.0.1", "Port": str(self.ssh_port), "Username": getpass.getuser(), "Password": SECRET,
            "Message": "OTP based TCR is successful.", "Protocol": "SSH", "OtherTypeDescription": ""}]})
        with open(self.log) as f:
            self.assertNotIn(SECRET, f.read(), "shown to the caller, never logged")

        # The console now waits for its terminal: no session is connected
        # that could be disconnected, and the request fails.
        result, answer = self.json_request(["textredirection", "disconnect", "0"])
        self.assertNotEqual(result.returncode, 0)
        self.assertEqual(answer["ErrorMessage"], "No Text Redirection Service is currently enabled.")
        result, answer = self.json_request(["textredirection", "connect"])
        self.assertNotEqual(result.returncode, 0)
        self.assertEqual(answer["ErrorMessage"], "Invalid arguments")

class OutsideUserNameTest(unittest.TestCase):
    """A one-time user name that the terminal program would take for an
    option of its own (GTK reads --display= and --gtk-module= anywhere on
    PuTTY's command line) or that holds a control character: every start
    refuses it with the reason, the terminal program is never started, and
    the access point is left disabled. The starts that reboot run as
    vantrel-quick-waits."""

    ROWS = [
        ("GTK display", "--display=evil.example:0", 'it begins with "-" and could be read as an option'),
        ("GTK module", "--gtk-module=/tmp/x.so", 'it begins with "-" and could be read as an option'),
        ("line end", "admin\nroot", "it holds a control character"),
    ]

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.terminal = os.path.join(cls.tmp.name, "stand-in")
        with open(cls.terminal, "w") as f:
            f.write(STAND_IN)
        os.chmod(cls.terminal, 0o755)
        with open(DESKTOP) as f:
            cls.desktop = json.load(f)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def fixture(self, remote_id):
        self.desktop["namespaces"]["root/cimv2"]["CIM_SharedCredential"][0]["RemoteID"] = remote_id
        path = os.path.join(self.tmp.name, "fixture.json")
        with open(path, "w") as f:
            json.dump(self.desktop, f)
        return path

    @staticmethod
    def enabled_state(login):
        shown = run(*login, "-t", "textredirection[0]", "show").stdout
        return [line.split(": ", 1)[1] for line in shown.splitlines() if line.startswith("Enabled State")][0]

    @staticmethod
    def element_states(login):
        """The EnabledState of the text console's access point and of its service, as `raw ei` lists them."""
        states = []
        for cls in ("CIM_TextRedirectionSAP", "CIM_TextRedirectionService"):
            listed = run(*login, "raw", "ei", cls).stdout
            states.append(re.search(r"(?m)^\s*EnabledState\s*= (\S+)", listed).group(1))
        return states

    def test_a_user_name_read_as_an_option_or_with_a_control_character_never_reaches_the_terminal(self):
        record = os.path.join(self.tmp.name, "record")
        environment = {"VANTREL_TERMINAL_PROGRAM": self.terminal, "TCR_RECORD": record}
        for name, remote_id, reason in self.ROWS:
            message = "Error: Rejected the one-time user name (RemoteID) from the managed system: " + reason
            with self.subTest(name), simulator(fixture=self.fixture(remote_id)) as port:
                login = login_options(port)
                starts = [("starttcr", ["-t", "textredirection[0]", "starttcr"], ""),
                          ("interactive connect", ["textredirection", "connect"], "0\n")]
                for start, words, stdin in starts:
                    result = run(*login, *words, stdin=stdin, env=environment, binary=QUICK, timeout=120)
                    self.assertEqual(result.returncode, 255, start + ": " + result.stdout + result.stderr)
                    self.assertIn(message, result.stderr.splitlines(), start)
                    self.assertNotIn("Step [4/5]", result.stdout, start)
                    self.assertFalse(os.path.exists(record + ".args"), start + ": the terminal program started")
                    self.assertEqual(self.enabled_state(login), "Disabled", start)

                request = os.path.join(self.tmp.name, "request.json")
                with open(request, "w") as f:
                    json.dump({**login_json(port), "Commands": ["textredirection", "connect", "0"]}, f)
                result = run("-ji", request, binary=QUICK, timeout=120)
                self.assertEqual(result.returncode, 255, result.stdout)
                answer = json.loads(result.stdout)
                self.assertEqual(answer["ErrorMessage"], message)
                self.assertNotIn("Members", answer)
                self.assertNotIn(SECRET, result.stdout)
                self.assertEqual(self.enabled_state(login), "Disabled", "JSON connect")

                # A start after an activate of its own (one reason does for all): text mode disables both as its
                # session's end would; JSON changes nothing, and both stay as the activate left them.
                for as_json in (False, True) if name == self.ROWS[0][0] else ():
                    activated = run(*login, "-t", "textredirection[0]", "activate")
                    self.assertEqual(activated.returncode, 0, activated.stdout + activated.stderr)
                    made = self.element_states(login)
                    self.assertNotIn("3", made, "the activate enabled them")
                    if as_json:
                        with open(request, "w") as f:
                            json.dump({**login_json(port), "t": "textredirection[0]", "Commands": ["start"]}, f)
                        result = run("-ji", request, env=environment, timeout=120)
                        self.assertEqual(json.loads(result.stdout)["ErrorMessage"], message)
                        self.assertNotIn(SECRET, result.stdout)
                    else:
                        result = run(*login, "-t", "textredirection[0]", "start", env=environment, timeout=120)
                        self.assertIn(message, result.stderr.splitlines())
                    self.assertEqual(result.returncode, 255, result.stdout + result.stderr)
                    self.assertFalse(os.path.exists(record + ".args"), "start: the terminal program started")
                    self.assertEqual(self.element_states(login), made if as_json else ["3", "3"],
                                     "start, JSON: %s" % as_json)
                    run(*login, "-t", "textredirection[0]", "disable")


class RefusedListingTest(unittest.TestCase):
    """A system that refuses the listing of its consoles: every listing says
    why and fails, none reads as a system without consoles."""

    def test_a_refused_listing_fails_with_the_reason(self):
        reason = "Reason: wsman:InternalError (Fault injected for CIM_TextRedirectionSAP/Enumerate.)"
        rows = [
            (["enumerate", "textredirection"], "TextRedirection(s) not found"),
            (["textredirection", "connect"], "No Text Redirection instances found."),
            (["textredirection", "disconnect"], "No Text Redirection Service is currently enabled."),
        ]
        with simulator("--fault-on", "CIM_TextRedirectionSAP/Enumerate") as port:
            for words, none in rows:
                with self.subTest(words=words):
                    result = run(*login_options(port), *words, stdin="0\n")
                    self.assertEqual(result.returncode, 255, result.stdout)
                    self.assertEqual([line for line in result.stderr.splitlines() if line], [none, reason])


if __name__ == "__main__":
    unittest.main()
