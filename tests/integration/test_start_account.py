"""Every way a redirection start can end, at every exchange it has with the system, as one table against the
simulator. The start words: kvmredirection[0] startkvm, startoskvm, startwinrekvm and connect; textredirection[0]
starttcr, activate, start (after an activate) and the interactive `textredirection connect`; usbredirection[0]
activate, startusbr IMAGE and startbiosusbr IMAGE. A clean run of each word, in text and in JSON, lists its exchanges
from the simulator's request log; then each exchange ends in each of five ways, the simulator's state put back
between rows:
- signal: the simulator holds that exchange's reply until SIGINT, SIGTERM or SIGHUP has reached vantrel's process
  group, then lets it go. vantrel ends by that signal; after the held request nothing but disables goes out, and
  never a power change; nothing says success or shows the one-time password; what the start enabled is Disabled once
  the system's jobs have run (the test reads them to their end, as a controller runs them by itself).
- lost (no byte of the reply), truncated (half of it), late (held past -T 3, let go once vantrel has ended) and
  refused (a fault, the request not applied). On a read: exit 255 with the reason (text: a Reason line; JSON: a
  VerboseMessage), no word of a restart, no power change after it, and what the start enabled is Disabled (the undo
  ran); the undo's own reads (from the service listing before its first disable) may instead leave the state said
  to be not known, with how to see it. A read that a wait reads again (a job's, the boot wait's polls of the access
  point) changes nothing: the start ends as its clean run does. On a change lost, truncated or late: exit 255,
  no method invocation after it, and the output says that the state is not known and how to see it (a `show`, or a
  listing of a service's class); for
  the power change, that whether the system restarts is not known. On a change refused: exit 255 with its reason,
  and the enables before it undone.
- Every row: exit 0 only when nothing in the output speaks of an error or a failure, and the other way round.
The signal rotates over SIGINT, SIGTERM and SIGHUP with the exchange, and text and JSON with the exchange and the
ending, so that each word sees every signal in both modes; the read before the power change gets every signal in
both modes, and kvm connect, with few exchanges, runs the whole product.
On a simulator whose jobs take four reads, a few rows stop an enable inside its job. A second table loses a job's
read after the job was read Completed, for the commands that start a job: each ends as its clean run does (exit 0,
the change made; activate goes on to enable the access point).

The starts run as vantrel-quick-waits (QUICK): vantrel whose waits last a twentieth of their time and end after
as many reads. The state is read back through the simulator's hooks once its jobs have run, and a reset of the
simulator puts everything back between rows.

startbiosusbr's session waits for the installed system to disable the access point, which the simulator never
does: its rows cover its exchanges up to the boot wait, and a session that serves is ended with SIGTERM, its clean
ending. The USB starts run in the namespace of usbr_peers (root, OpenSSH, unshare, nsenter); without it their rows
are skipped."""
import json
import os
import re
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.request

import usbr_peers
from dashsim_run import login_json, login_options, simulator
from kvm_stand_in import viewer_installation
from shares import share
from test_json import json_documents
from test_relay_certs import write
from test_start_undo import changes
from vantrel_run import VANTREL, default_signals, run

# vantrel with its waits twenty times as short (and its limits as many reads as in vantrel): a row that goes on
# past the reboot takes a second rather than twenty.
QUICK = os.path.join(os.path.dirname(VANTREL), "vantrel-quick-waits")
SIGNALS = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)
ENDINGS = ("signal", "lost", "truncated", "late", "refused")
READS = {"Enumerate", "Pull", "Get", "Release"}
# The states a RequestStateChange asks for to switch an element off: Disabled, and the maker's Windows Recovery off.
DISABLES = {"3", "32769"}
DISABLED = "3"
# The text console's one-time password in the fixture.
SECRET = "otp-fixture-Q7v2"
SUCCESS = ("Successful", "successfully", "command successful")
FAILURE = ("Error", "failed", "Failed")
TERMINAL = "#!/bin/sh\nexit 0\n"
# Exchanges of a word per share of the table.
BLOCK = 4
JOB = "CIM_ConcreteJob"
# How each start says that its undo failed.
UNDO_FAILED = ("Disabling Session", "Failed to disable USBR SAP", "Disabling USBR SAP", "Disabling KVM SAP",
               "Failed to disable USB Redirection service", "Disabling USB Redirection service")
RUNNING = "4"
# A step's line, in every start's own words: "[2/4] ...", "Step [3/5] ...".
STEP = re.compile(r"\[\d/\d\]")


def instances(text):
    """The instances a `raw ei` listing shows, as dictionaries of their properties."""
    return [dict(re.findall(r"(?m)^\s*(\w+)\s*= (.*?)\s*$", block)) for block in re.split(r"(?m)^Instance ", text)[1:]]


def is_change(record):
    return record[1] is not None and record[1] not in READS


def enabled_by(records):
    """The classes whose enable went out among `records`."""
    return {cls for cls, method, state in records if method == "RequestStateChange" and state not in DISABLES}


def wait_reads(records, waits=("power",)):
    """The positions of the reads a wait reads again when they fail: a job's, and the polls of the access point that
    follow the power change ("power" among `waits`) or the job of its own enable ("enable"); with "protocol", a poll
    reads an association of the access point too (one read after it: its protocol endpoint, its service)."""
    found = {i for i, (cls, method, _) in enumerate(records) if cls == JOB and method == "Get"}
    for i, (cls, method, state) in enumerate(records):
        if method == "RequestPowerStateChange" and "power" in waits:
            polled, j = next(c for c, m, _ in reversed(records[:i]) if m == "RequestStateChange"), i + 1
        elif method == "RequestStateChange" and state not in DISABLES and "enable" in waits:
            polled, j = cls, i + 1
            while j < len(records) and records[j][0] == JOB:
                j += 1
        else:
            continue
        while j < len(records) and records[j][0] == polled and records[j][1] in READS:
            found.add(j)
            j += 1
        if "protocol" in waits and j < len(records) and records[j][:2] == ("*", "Enumerate"):
            found.add(j)
    return found


def undo_reads(records):
    """The positions of the undo's own reads: from the service listing before the first disable to it."""
    disables = [i for i, (_, method, state) in enumerate(records) if method == "RequestStateChange" and state in DISABLES]
    if not disables:
        return set()
    listing = max(i for i, (cls, method, _) in enumerate(records[:disables[0]])
                  if method == "Enumerate" and cls is not None and cls.endswith("RedirectionService"))
    return set(range(listing, disables[0]))


def says_failure(stdout, stderr, as_json):
    if not as_json:
        return any(word in stdout + stderr for word in FAILURE)
    documents = json_documents(stdout)
    return any(str(d.get("ErrorCode", 0)) != "0" or d.get("isSuccessful") == "false" for d in documents) or \
        any(word in stderr for word in FAILURE)


def gives_reason(stdout, stderr, as_json):
    if as_json:
        return any(d.get("VerboseMessage") for d in json_documents(stdout))
    return "\nReason: " in "\n" + stdout + stderr


def delivered(pid, sig):
    """Whether `sig`, sent to `pid`, has left its pending sets (taken by a handler, or the process is gone)."""
    bit = 1 << (sig - 1)
    try:
        paths = ["/proc/%d/status" % pid] + ["/proc/%d/task/%s/status" % (pid, t) for t in os.listdir("/proc/%d/task" % pid)]
        for path in paths:
            with open(path) as f:
                pending = dict(line.split(":", 1) for line in f if line.startswith(("SigPnd", "ShdPnd")))
            if any(int(value, 16) & bit for value in pending.values()):
                return False
    except (OSError, ValueError):
        pass
    return True


def wait_for(condition, seconds, step=0.02):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(step)
    return condition()


class Word:
    """A start word as the table runs it: its family (kvm, text, usb), the words after the login in text mode, the
    request's words in JSON, the input, a command that prepares it, and how a session that serves a USB image is
    ended ("answer": y at the prompt; "stop": SIGTERM)."""

    def __init__(self, family, words, most, json_words=None, target=None, stdin="", arrange=None, session=None,
                 full=False, prefix=None, waits=("power",)):
        self.family, self.words, self.stdin, self.arrange, self.session = family, words, stdin, arrange, session
        # The most exchanges a clean run has, in either mode: the shares are laid out before any run.
        self.most = most
        self.target = target
        self.json_words = json_words or words
        self.full = full
        self.prefix = prefix
        # Its waits that poll the access point: after the power change, after the enable.
        self.waits = waits
        self.name = " ".join(([target] if target else []) + [w for w in words if not w.startswith("/")])

    def text_args(self):
        return (["-t", self.target] if self.target else []) + self.words

    def request(self, login):
        request = {**login, "Commands": self.json_words}
        if self.target:
            request["t"] = self.target
        return request


def kvm(word, most, **kw):
    # Every KVM start reads the user's consent after its enable.
    return Word("kvm", [word], most, target="kvmredirection[0]", **{"waits": ("enable", "power"), **kw})


def text(word, most, **kw):
    return Word("text", [word], most, target="textredirection[0]", **{"waits": ("power", "protocol"), **kw})


def bios_prefix(records):
    """startbiosusbr's exchanges up to its boot wait's polls."""
    waits = wait_reads(records, ("power",))
    power = next(i for i, r in enumerate(records) if r[1] == "RequestPowerStateChange")
    end = power + 1
    while end in waits:
        end += 1
    return records[:end]


# The elements each family's commands change, as (class, Name or None for the only one), and what puts them back
# as the fixture has them.
ELEMENTS = {"kvm": (("CIM_KVMRedirectionSAP", "KVMRedirection0"),),
            "text": (("CIM_TextRedirectionService", None), ("CIM_TextRedirectionSAP", None)),
            "usb": (("CIM_USBRedirectionService", None), ("CIM_USBRedirectionSAP", None)),
            "user": (("CIM_Account", "Account1"),)}
PUT_BACK = {"kvm": ["-t", "kvmredirection[0]", "disable"], "text": ["-t", "textredirection[0]", "disable"],
            "usb": ["-t", "usbredirection[0]", "disable"], "user": ["-t", "computersystem[0]/user[1]", "enable"]}


class Hooks:
    """The simulator's /dashsim/ hooks, reached with `call(method, url, body)` -> text."""

    def __init__(self, base, call=None):
        self.base = base
        self.call = call or self.direct

    @staticmethod
    def direct(method, url, body):
        request = urllib.request.Request(url, data=None if body is None else body.encode(), method=method)
        with urllib.request.urlopen(request, timeout=120) as answer:
            return answer.read().decode()

    def switch(self, switches):
        self.call("POST", self.base + "/dashsim/faults", json.dumps(switches))

    def release(self):
        self.call("POST", self.base + "/dashsim/release", "")

    def held(self):
        return json.loads(self.call("GET", self.base + "/dashsim/held", None))["held"]

    def reset(self):
        """The simulator as it started: its fixture's state, no jobs, no switches, an empty log."""
        self.call("POST", self.base + "/dashsim/reset", "")

    def run_jobs(self):
        self.call("POST", self.base + "/dashsim/run-jobs", "")

    def instances(self, cls):
        """The instances of `cls` as the system holds them, each {property: text}."""
        return json.loads(self.call("GET", self.base + "/dashsim/instances?class=" + cls, None))


# Reaches the hooks from inside the peers' namespace: one request a line of input, one answer a line of output.
HOOK_CLIENT = r"""
import json, sys, urllib.request
for line in sys.stdin:
    method, url, body = json.loads(line)
    request = urllib.request.Request(url, data=None if body is None else body.encode(), method=method)
    with urllib.request.urlopen(request, timeout=120) as answer:
        print(json.dumps(answer.read().decode()), flush=True)
"""


class Ran:
    def __init__(self, code, stdout, stderr, records, as_json, mark=None):
        self.code, self.stdout, self.stderr, self.records, self.as_json = code, stdout, stderr, records, as_json
        self.shown = stdout + stderr
        # What it wrote from the signal on (a step done before it may say so).
        self.after = stdout[mark[0]:] + stderr[mark[1]:] if mark else self.shown


class AccountTable(unittest.TestCase):
    """One simulator for a class's rows; the words of the class in WORDS; the rows shared out by blocks of
    exchanges."""

    WORDS = ()
    JOB_POLLS = "1"

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.log = os.path.join(cls.tmp.name, "sim.log")
        cls.terminal = write(os.path.join(cls.tmp.name, "terminal"), TERMINAL)
        os.chmod(cls.terminal, 0o755)
        cls.clean = {}
        cls.initial = {}
        cls.start_simulators()

    @classmethod
    def start_simulators(cls):
        cls.context = simulator("--auth", "none", "--log", cls.log, "--job-polls", cls.JOB_POLLS)
        cls.port = cls.context.__enter__()
        cls.hooks = Hooks("http://127.0.0.1:%d" % cls.port)
        cls.login, cls.login_json = login_options(cls.port), login_json(cls.port)

    @classmethod
    def tearDownClass(cls):
        cls.context.__exit__(None, None, None)
        cls.tmp.cleanup()

    # -- running vantrel -------------------------------------------------------------------------------------

    def environment(self):
        env = dict(os.environ, VANTREL_TERMINAL_PROGRAM=self.terminal)
        env.pop("VANTREL_DEBUG_OUTPUT", None)
        return env

    def spawn(self, args, **kwargs):
        return subprocess.Popen([QUICK, *args], cwd=os.path.dirname(QUICK), env=self.environment(), **kwargs)

    def vantrel(self, *args):
        """A command of the test's own that prepares a row (an activate before a start): its waits are not what
        the row checks."""
        return run(*self.login, *args, binary=QUICK, env={"VANTREL_TERMINAL_PROGRAM": self.terminal})

    def start(self, word, as_json, switches, act=None, options=None):
        """Runs the word with the simulator's switches; `act(process)` meanwhile. What it wrote and the requests
        the system got."""
        options = options or {}
        self.hooks.switch(switches)
        begin = os.path.getsize(self.log) if os.path.exists(self.log) else 0
        if as_json:
            request = {**word.request(self.login_json), **options}
            path = write(os.path.join(self.tmp.name, "in.json"), json.dumps(request))
            args = ["-ji", path]
        else:
            args = [*self.login, *(w for k, v in options.items() for w in ("-" + k, str(v))), *word.text_args()]
        out_path, err_path = self.outputs = [os.path.join(self.tmp.name, "run." + n) for n in ("out", "err")]
        self.mark = None
        with open(out_path, "w") as out, open(err_path, "w") as err:
            process = self.spawn(args, stdin=subprocess.PIPE, stdout=out, stderr=err, start_new_session=True,
                                 preexec_fn=default_signals)
            ender = self.session_ender(word, process)
            try:
                if word.stdin:
                    process.stdin.write(word.stdin.encode())
                    process.stdin.flush()
                if word.session is None:
                    process.stdin.close()
                if act:
                    act(process)
                process.wait(timeout=300)
            finally:
                if process.poll() is None:
                    os.killpg(process.pid, signal.SIGKILL)
                    process.wait()
                ender()
                if not process.stdin.closed:
                    process.stdin.close()
        with open(out_path, errors="replace") as out, open(err_path, errors="replace") as err:
            stdout, stderr = out.read(), err.read()
        return Ran(process.returncode, stdout, stderr, changes(self.log, begin), as_json, self.mark)

    def session_ender(self, word, process):
        """What ends a USB session that serves; a callable that cleans up after the row."""
        return lambda: None

    # -- the simulator's state ----------------------------------------------------------------------------------

    def settle_jobs(self):
        """Runs every running job to its end, as a controller runs its jobs with nobody reading."""
        self.hooks.run_jobs()

    def states(self, family):
        """The EnabledState of each element the family's starts change, by class, once the jobs have run: read
        from the simulator's hooks, which count as no exchange of the system's."""
        self.settle_jobs()
        found = {}
        for cls, name in ELEMENTS[family]:
            chosen = [i for i in self.hooks.instances(cls) if name in (None, i.get("Name"))]
            found[cls] = chosen[0]["EnabledState"]
        return found

    def put_back(self, family, states):
        """Everything as the fixture has it, for the next row: the simulator reset (its state, its switches and
        its log as it started), where a new simulator for each row would cost a start."""
        self.hooks.reset()

    def prepare(self, word):
        if word.arrange:
            done = self.vantrel(*word.arrange)
            self.assertEqual(done.returncode, 0, done.stdout + done.stderr)

    # -- the table ----------------------------------------------------------------------------------------------

    def clean_run(self, word, as_json):
        """The word's exchanges and ending without a fault (once per class)."""
        key = (word.name, as_json)
        if word.family not in self.initial:
            self.initial[word.family] = self.states(word.family)
        if key not in self.clean:
            self.prepare(word)
            ran = self.start(word, as_json, {})
            states = self.states(word.family)
            self.assertEqual(ran.code, 0 if word.session != "stop" else -signal.SIGTERM, ran.shown)
            self.assertLessEqual(len(ran.records), word.most, "more exchanges than the word's shares lay out")
            self.assertFalse(says_failure(ran.stdout, ran.stderr, as_json), ran.shown)
            self.clean[key] = (word.prefix(ran.records) if word.prefix else ran.records, ran.code, states)
            self.put_back(word.family, states)
        return self.clean[key]

    def rows(self, word, block):
        """(exchange, ending, mode, signal) of the word's exchanges in the block; the read before the power change
        is signalled with each signal in both modes."""
        runs = [self.clean_run(word, as_json)[0] for as_json in (False, True)]
        before_power = [{i - 1 for i, r in enumerate(records) if r[1] == "RequestPowerStateChange"} for records in runs]
        rows = []
        for i in range(block * BLOCK, min((block + 1) * BLOCK, max(map(len, runs)))):
            for k, ending in enumerate(ENDINGS):
                modes = (False, True) if word.full else ((i + k) % 2 == 1,)
                signals = SIGNALS if word.full and ending == "signal" else (SIGNALS[i % 3],)
                rows += [(i, ending, as_json, sig) for as_json in modes for sig in signals if i < len(runs[as_json])]
            rows += [(i, "signal", as_json, sig) for as_json in (False, True) if i in before_power[as_json]
                     for sig in SIGNALS if (i, "signal", as_json, sig) not in rows]
        return rows

    def units(self):
        """The table's shares of work, each a callable: a word's block of exchanges (the blocks past its end are
        empty)."""
        return [lambda word=word, block=block: self.run_block(word, block)
                for word in self.WORDS for block in range(-(-word.most // BLOCK))]

    def run_table(self):
        for unit in share(self.units()):
            unit()

    def run_block(self, word, block):
        for i, ending, as_json, sig in self.rows(word, block):
            self.run_case(word, i, ending, as_json, sig)

    def run_case(self, word, i, ending, as_json, sig=None):
        records = self.clean_run(word, as_json)[0]
        with self.subTest(word=word.name, exchange=i, request="%s %s %s" % records[i], ending=ending,
                          json=as_json, signal=sig.name if ending == "signal" else None):
            self.run_row(word, i, ending, as_json, sig)

    def run_row(self, word, i, ending, as_json, sig):
        clean, clean_code, clean_states = self.clean_run(word, as_json)
        self.prepare(word)
        n = i + 1
        if ending == "signal":
            ran = self.start(word, as_json, {"hold-at": n}, act=lambda p: self.interrupt(p, sig))
        elif ending == "lost":
            ran = self.start(word, as_json, {"lose-at": n})
        elif ending == "truncated":
            ran = self.start(word, as_json, {"drop-after": i})
        elif ending == "late":
            ran = self.start(word, as_json, {"hold-at": n}, act=self.let_go_after_end, options={"T": 3})
        else:
            ran = self.start(word, as_json, {"refuse-at": n})
        states = self.states(word.family)
        try:
            self.assertGreater(len(ran.records), i, "the run ended before exchange %d: %s" % (i, ran.shown))
            self.assertEqual(ran.records[i], clean[i], "not the exchange of the clean run")
            if ending == "signal":
                self.check_signal(ran, i, sig, states)
            elif i in wait_reads(clean, word.waits) or (ending == "refused" and not is_change(clean[i]) and
                                                         ran.code == clean_code):
                # Read again by its wait; or refused, and done another way (a walk in place of a listing).
                self.check_goes_on(ran, clean_code, clean_states, states)
            elif ending == "refused" and clean[i][1] == "RequestPowerStateChange":
                # A refused power cycle is made up for by the reset that follows it.
                self.check_goes_on(ran, clean_code, clean_states, states)
            elif not is_change(clean[i]):
                self.check_read(ran, i, states, undo=i in undo_reads(clean))
            elif ending == "refused":
                self.check_refused_change(ran, i, states)
            else:
                self.check_unknown_change(ran, i)
            self.check_words(ran)
        finally:
            self.put_back(word.family, states)

    def interrupt(self, process, sig):
        self.assertTrue(wait_for(lambda: process.poll() is not None or self.hooks.held(), 120), "no held reply")
        if process.poll() is None:
            self.mark = [os.path.getsize(path) for path in self.outputs]
            os.killpg(process.pid, sig)
            # A process that died by it keeps it pending as a zombie.
            wait_for(lambda: process.poll() is not None or delivered(process.pid, sig), 10)
        self.hooks.release()

    def let_go_after_end(self, process):
        try:
            process.wait(timeout=300)
        finally:
            self.hooks.release()

    # -- what each ending must show -----------------------------------------------------------------------------

    def check_words(self, ran):
        """Exit 0 only with nothing failed, and the other way round."""
        if ran.code in (0, 255):
            self.assertEqual(ran.code == 255, says_failure(ran.stdout, ran.stderr, ran.as_json),
                             "exit %d and the words: %s" % (ran.code, ran.shown))

    def check_signal(self, ran, i, sig, states):
        self.assertEqual(ran.code, -sig, ran.shown)
        after = ran.records[i + 1:]
        self.assertEqual([r for r in after if is_change(r) and not (r[1] == "RequestStateChange" and r[2] in DISABLES)],
                         [], "changes after the signal")
        for word in SUCCESS + (SECRET,):
            self.assertNotIn(word, ran.after, "after the signal")
        self.check_no_step_after_signal(ran)
        self.check_disabled(ran.records, states)

    def check_no_step_after_signal(self, ran):
        """A signal before a step is sent prints no line for that step (a step begun before it may say "done"), and
        the ending's words are those of the step reached: no reboot is spoken of when none went out."""
        self.assertIsNone(STEP.search(ran.after), "a step begun after the signal: " + ran.after)
        if "RequestPowerStateChange" not in [method for _, method, _ in ran.records]:
            self.assertNotIn("reboot", ran.after.lower(), "a reboot spoken of that was never sent")

    def check_disabled(self, records, states):
        left = {cls: state for cls, state in states.items() if cls in enabled_by(records) and state != DISABLED}
        self.assertEqual(left, {}, "enabled by the start and left so")

    def check_goes_on(self, ran, clean_code, clean_states, states):
        self.assertEqual(ran.code, clean_code, ran.shown)
        self.assertNotIn("not known", ran.shown)
        self.assertNotIn("Read failed", ran.shown)
        self.assertEqual(states, clean_states)

    def check_read(self, ran, i, states, undo):
        self.assertEqual(ran.code, 255, ran.shown)
        self.assertTrue(gives_reason(ran.stdout, ran.stderr, ran.as_json), "no reason: " + ran.shown)
        self.assertNotIn("restarts is not known", ran.shown)
        self.assertNotIn("RequestPowerStateChange", [m for _, m, _ in ran.records[i + 1:]])
        if undo and any(words in ran.shown for words in UNDO_FAILED):
            # The undo's own read failed: the undo says so, with its reason and what it leaves.
            return
        self.check_disabled(ran.records, states)

    def check_unknown_change(self, ran, i):
        self.assertEqual(ran.code, 255, ran.shown)
        self.assertEqual([r for r in ran.records[i + 1:] if is_change(r)], [], "sent on a change not known")
        if ran.records[i][1] == "RequestPowerStateChange":
            self.assertIn("whether the system restarts is not known", ran.shown.lower())
        else:
            self.assertIn("not known", ran.shown)
            # A target's show for an access point, a listing of the class for a service, which no target shows.
            self.assertRegex(ran.shown, r"see (it|them) with '(-t \w+\[\d+\] show|raw ei CIM_\w+Service)'")

    def check_refused_change(self, ran, i, states):
        self.assertEqual(ran.code, 255, ran.shown)
        self.assertTrue(gives_reason(ran.stdout, ran.stderr, ran.as_json), "no reason: " + ran.shown)
        if ran.records[i][2] not in DISABLES:
            self.check_disabled(ran.records[:i], states)


class WithViewer:
    """An AccountTable whose starts run from an installation of their own with the KVM viewer stand-in."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.install, environment = viewer_installation(cls.tmp.name, QUICK)
        cls.viewer_env = {**environment, "VANTREL_REGISTRY_FILE": cls.install.registry}

    def environment(self):
        return {**super().environment(), **self.viewer_env}

    def spawn(self, args, **kwargs):
        return subprocess.Popen([self.install.binary, *args], cwd=os.path.dirname(self.install.binary),
                                env=self.environment(), **kwargs)

    def vantrel(self, *args):
        return run(*self.login, *args, binary=self.install.binary, env=self.viewer_env)


class KVMStarts(WithViewer, AccountTable):
    SHARES = 14
    WORDS = (kvm("startkvm", 28), kvm("startoskvm", 20, waits=("enable",)), kvm("startwinrekvm", 28),
             kvm("connect", 8, full=True))

    def test_every_ending_of_every_exchange(self):
        self.run_table()


STARTTCR, TEXT_ACTIVATE = text("starttcr", 40), text("activate", 16)
TEXT_CONNECT = Word("text", ["textredirection", "connect"], 40, json_words=["textredirection", "connect", "0"],
                    stdin="0\n")
USB_ACTIVATE = Word("usb", ["activate"], 16, target="usbredirection[0]")


class TextStarts(AccountTable):
    SHARES = 18
    WORDS = (STARTTCR, TEXT_ACTIVATE, text("start", 28, arrange=["-t", "textredirection[0]", "activate"]),
             TEXT_CONNECT, USB_ACTIVATE)
    # (word, signal, JSON): the first enable stopped inside its job, a job that takes four reads.
    INSIDE_A_JOB = ((STARTTCR, signal.SIGTERM, False), (TEXT_ACTIVATE, signal.SIGINT, True),
                    (TEXT_CONNECT, signal.SIGHUP, False), (USB_ACTIVATE, signal.SIGINT, True))

    def units(self):
        return super().units() + [self.run_inside_jobs]

    def run_inside_jobs(self):
        """Signals while the first enable's job runs, on a simulator of its own whose jobs end at their fourth read:
        the exchanges up to the job's first read are those of the clean run."""
        held = [(word, self.clean_run(word, as_json)[0].index((JOB, "Get", None)), sig, as_json)
                for word, sig, as_json in self.INSIDE_A_JOB]
        with simulator("--auth", "none", "--log", self.log, "--job-polls", "4") as port:
            self.port, self.hooks = port, Hooks("http://127.0.0.1:%d" % port)
            self.login, self.login_json = login_options(port), login_json(port)
            try:
                for word, i, sig, as_json in held:
                    self.run_case(word, i, "signal", as_json, sig)
            finally:
                for name in ("port", "hooks", "login", "login_json"):
                    delattr(self, name)

    def test_every_ending_of_every_exchange(self):
        self.run_table()


class CommandsThatStartAJob(AccountTable):
    """A job is read once a poll and never after the read that saw it end (its jobs end at their first read here);
    that read lost or cut is read again, and the command ends as its clean run does."""

    SHARES = 2
    WORDS = (Word("user", ["disable"], 40, target="computersystem[0]/user[1]"), kvm("enable", 40),
             kvm("disable", 40, arrange=["-t", "kvmredirection[0]", "enable"]), TEXT_ACTIVATE, USB_ACTIVATE)

    def units(self):
        return [lambda word=word: self.run_job_reads(word) for word in self.WORDS]

    def run_job_reads(self, word):
        for as_json in (False, True):
            records = self.clean_run(word, as_json)[0]
            again = [i for i in range(1, len(records)) if records[i] == records[i - 1] == (JOB, "Get", None)]
            self.assertEqual(again, [], "a job read again after the read that saw it end")
            reads = [i for i, record in enumerate(records) if record == (JOB, "Get", None)]
            self.assertTrue(reads, "no job read in the clean run")
            for n, i in enumerate(reads):
                self.run_case(word, i, ("lost", "truncated")[n % 2], as_json)

    def test_a_job_read_lost_after_its_end_changes_nothing(self):
        self.run_table()


@unittest.skipUnless(usbr_peers.available(), "needs root, OpenSSH, unshare and nsenter")
class USBStarts(AccountTable):
    SHARES = 9
    IMAGE_SIZE = 65536

    @classmethod
    def start_simulators(cls):
        cls.peers = usbr_peers.UsbrPeers(binary=QUICK)
        try:
            cls.image = os.path.join(cls.peers.tmp, "disk.iso")
            with open(cls.image, "wb") as f:
                f.write(b"\0" * cls.IMAGE_SIZE)
            cls.WORDS = (Word("usb", ["startusbr", cls.image], 28, target="usbredirection[0]", session="answer",
                              waits=("enable", "protocol")),
                         Word("usb", ["startbiosusbr", cls.image], 44, target="usbredirection[0]", session="stop",
                              prefix=bios_prefix))
            cls.port = cls.peers.start_simulator(extra=("--auth", "none", "--log", cls.log, "--job-polls",
                                                        cls.JOB_POLLS))
            client = cls.peers.spawn([sys.executable, "-c", HOOK_CLIENT], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, text=True)
            lock = threading.Lock()

            def call(method, url, body):
                with lock:
                    client.stdin.write(json.dumps([method, url, body]) + "\n")
                    client.stdin.flush()
                    return json.loads(client.stdout.readline())
            cls.hooks = Hooks("http://%s:%d" % (usbr_peers.HOST, cls.port), call)
            cls.login, cls.login_json = usbr_peers.login_options(cls.port), usbr_peers.login_json(cls.port)
        except Exception:
            cls.peers.close()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.peers.close()
        cls.tmp.cleanup()

    def spawn(self, args, **kwargs):
        return self.peers.spawn(["bash", "-c", 'cd "$(dirname "$0")" && exec "$0" "$@"', self.peers.vantrel, *args],
                                env=self.peers.environment(), **kwargs)

    def vantrel(self, *args):
        return self.peers.run_vantrel([*self.login, *args])

    def session_ender(self, word, process):
        emulator = self.peers.start_emulator(self.IMAGE_SIZE)

        def end_when_served():
            if usbr_peers.read_line_with(emulator.stdout, "{", 300) is None:
                return
            try:
                if word.session == "answer":
                    process.stdin.write(b"y\n")
                    process.stdin.flush()
                else:
                    os.killpg(process.pid, signal.SIGTERM)
            except (OSError, ValueError):
                pass  # it ended meanwhile
        watcher = threading.Thread(target=end_when_served, daemon=True)
        watcher.start()

        def clean_up():
            emulator.kill()
            emulator.wait()
            watcher.join(10)
        return clean_up

    def test_every_ending_of_every_exchange(self):
        self.run_table()


if __name__ == "__main__":
    unittest.main()
