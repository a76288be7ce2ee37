"""Jobs that end by the clock, as a controller's do: the simulator ends a job at its first read some seconds after the
request (--job-seconds), and vantrel waits for it as it would for a real system. The wait reads the job at once and
every 20 seconds, the last time at its end (100 seconds): a job that ends in any of its intervals, the last one
included, is a change made, even when the read at the wait's end fails (it is read again, as any failed read is);
one that ends past the wait, or never, is not ended when the wait is. Nothing read after the read that saw a job's
end decides anything: the command ends with that read, and a failure of that read is read again. The wait's notice
gives the wait's own figure, its reads' time included, names the element's class and stands on a line of its own.
A job's story is the controller's: a job not named, a state read once mid-job, reads refused (JobStories).

The commands run as vantrel-quick-waits (QUICK): its clock runs twenty times as fast, so the simulator's seconds are
given in that scale (85 s of the program's clock are 4.25 s)."""
import concurrent.futures
import json
import os
import re
import tempfile
import unittest

from dashsim_run import login_json, login_options, simulator
from shares import share
from test_json import json_documents
from test_start_account import QUICK, AccountTable, Hooks, WithViewer, kvm, says_failure, text
from test_start_undo import changes
from vantrel_run import run

# How many times as fast QUICK's clock runs.
FASTER = 20
POWER = "RequestPowerStateChange"
JOB = "CIM_ConcreteJob"
# A job the simulator never ends within a test.
NEVER = None
# What the notice says after the read at 20 s: 84 s left on the wait's schedule and four reads at the default -T 10,
# 124 s, or up to 10 s less as the exchanges before it take their own time on QUICK's clock.
LEFT_AT_THE_NOTICE = 114
NOTICE = re.compile(r"(?m)^Waiting for the job of RequestPowerStateChange on CIM_PowerManagementService to end: "
                    r"at most (\d+) seconds more$")

# The commands that wait for a job: (target, words, the method sent, the name the words give it, the heading in text,
# in JSON).
WAITING = [
    ("computersystem[0]", ["power", "off"], POWER, "CIM_PowerManagementService::" + POWER,
     "Error: Power Operation failed", "Power Operation Failed"),
    ("computersystem[0]/user[1]", ["enable"], "RequestStateChange", "RequestStateChange", "Error: Enabling User",
     "Error: Enabling User"),
    ("software[1]", ["install", "http://127.0.0.1/fw.bin"], "InstallFromURI",
     "CIM_SoftwareInstallationService::InstallFromURI", "Exception: Software installation",
     "Exception: Software installation"),
    ("bootconfig[0]", ["setdefault"], "SetBootConfigRole", "CIM_BootService::SetBootConfigRole",
     "Set Default Boot Failed", "Set Default Boot Failed"),
    ("opaquemanagementdata[0]", ["write", "0", "hello"], "Write", "CIM_OpaqueManagementData::writeData",
     "Error: Writing data", "Error: Writing data"),
    ("kvmredirection[0]", ["enable"], "RequestStateChange", "RequestStateChange", "KVM SAP Enable Failed",
     "KVM SAP Enable Failed"),
]
# How the replies to a job's reads are spoiled: the simulator's switch, and the failure's text that the command gives.
UNREADABLE = {
    "fault": (["--fault-on", JOB + "/Get"], "CIM Error : wsman:InternalError (Fault injected for %s/Get.)" % JOB),
    "cut": (["--misreply", JOB + "/Get=truncated"], "Reply is not well-formed XML ("),
    "empty": (["--misreply", JOB + "/Get=empty"], "Empty reply"),
    "doctype": (["--misreply", JOB + "/Get=doctype"], "Reply refused: it carries a DOCTYPE"),
    "timed out": (["--misreply", JOB + "/Get=late"], "Connection Failed : Read failed (timeout or connection lost)"),
}


def seconds_switch(seconds):
    """The simulator's switch for a power job that ends `seconds` after the request on QUICK's clock."""
    real = 3600 if seconds is NEVER else seconds / FASTER
    return ["--job-seconds", "%s=%g" % (POWER, real)]


class PowerOffByTime(unittest.TestCase):
    """`power off` on a system whose power change is a job that ends some time after the request."""

    SHARES = 2
    # (the job's end in the program's seconds, JSON): one in each interval of the wait, the last one in both modes,
    # one just past the wait's end and one that never ends; in an order that gives the two shares about as much to
    # wait. (The margin past the wait's end stays well above the time an exchange takes on QUICK's clock.)
    ROWS = [(10, False), (85, False), (30, False), (70, False), (50, False), (85, True), (NEVER, False), (105, False)]

    def power_off(self, port, tmp, as_json):
        if as_json:
            path = os.path.join(tmp, "in.json")
            with open(path, "w") as f:
                json.dump({**login_json(port), "t": "computersystem[0]", "Commands": ["power", "off"]}, f)
            return run("-ji", path, binary=QUICK)
        return run(*login_options(port), "-t", "computersystem[0]", "power", "off", binary=QUICK)

    def test_a_job_that_ends_within_the_wait_is_a_change_made(self):
        for seconds, as_json in share(self.ROWS):
            with self.subTest(seconds=seconds, json=as_json), tempfile.TemporaryDirectory() as tmp:
                log = os.path.join(tmp, "sim.log")
                with simulator("--auth", "none", "--power-job", *seconds_switch(seconds), "--log", log) as port:
                    result = self.power_off(port, tmp, as_json)
                    shown = result.stdout + result.stderr
                    records = changes(log, 0)
                    power = [r for r in records if r[1] == POWER]
                    self.assertEqual(len(power), 1, "power changes sent: " + shown)
                    job_reads = [i for i, r in enumerate(records) if r[:2] == (JOB, "Get")]
                    # The read that saw the job's end is the command's last request.
                    self.assertEqual(job_reads[-1], len(records) - 1, records)
                    # Read at once and every 20 s up to the wait's end: six reads at most.
                    self.assertLessEqual(len(job_reads), 6, records)
                    power_state = Hooks("http://127.0.0.1:%d" % port).instances(
                        "CIM_AssociatedPowerManagementService")[0]["PowerState"]
                    if seconds is NEVER and not as_json:
                        self.check_a_refused_read_keeps_the_looks(port, tmp, log, job_reads[2])
                    if seconds == 85 and not as_json:
                        self.check_a_lost_read_at_the_wait_end_is_read_again(port, tmp, log, job_reads[-1])
                if seconds is NEVER or seconds > 100:
                    self.assertEqual(result.returncode, 255, shown)
                    self.assertIn("its job had not ended when the wait for it ended", shown)
                    self.assertNotIn("successfully", shown)
                    self.assertEqual(len(job_reads), 6, "the last look is at the wait's end: %s" % records)
                    self.assertEqual(power_state, "2", "the job never ended")
                else:
                    self.assertEqual(result.returncode, 0, shown)
                    if as_json:
                        answer = json_documents(result.stdout)[-1]
                        self.assertEqual((answer["ErrorCode"], answer["ErrorMessage"]),
                                         (0, "Power state 'Off' was applied successfully"), shown)
                    else:
                        self.assertEqual(result.stdout.strip(), "Power state 'Off' was applied successfully", shown)
                    self.assertEqual(power_state, "8")
                notices = NOTICE.findall(result.stderr)
                self.assertLessEqual(len(notices), 1, result.stderr)
                self.assertNotIn("Waiting", result.stdout)
                if seconds is NEVER or seconds > 40:
                    # The wait goes on past its first pause: its notice, once, on a line of its own on standard
                    # error, with the class and the wait's own figure (80 s are left after the read at 20 s, the
                    # 4 s that the second reads of a failed read at the wait's end may add, and four reads' time
                    # at the default -T 10 that may run past the wait's schedule).
                    self.assertEqual(len(notices), 1, result.stderr)
                    self.assertTrue(LEFT_AT_THE_NOTICE <= int(notices[0]) <= LEFT_AT_THE_NOTICE + 10, result.stderr)


    def check_a_refused_read_keeps_the_looks(self, port, tmp, log, third_read):
        """A job read refused in the middle of the wait is read again 2 s later, within the wait: the looks keep
        their times, the last one still at the wait's end, and the notice its figure."""
        hooks = Hooks("http://127.0.0.1:%d" % port)
        hooks.reset()
        hooks.switch({"refuse-at": third_read + 1})
        refused = self.power_off(port, tmp, False)
        shown = refused.stdout + refused.stderr
        reads = [r for r in changes(log, 0) if r[:2] == (JOB, "Get")]
        self.assertEqual(refused.returncode, 255, shown)
        self.assertIn("its job had not ended", shown)
        self.assertEqual(len(reads), 7, "six looks and the refused one read again: " + shown)
        self.assertTrue(LEFT_AT_THE_NOTICE <= int(NOTICE.findall(refused.stderr)[0]) <= LEFT_AT_THE_NOTICE + 10,
                        refused.stderr)

    def check_a_lost_read_at_the_wait_end_is_read_again(self, port, tmp, log, last_read):
        """The job ends in the wait's last interval and the reply to the read at its end is lost: that read is made
        again 2 s later, as any failed read, and finds the change made."""
        hooks = Hooks("http://127.0.0.1:%d" % port)
        hooks.reset()
        hooks.switch({"lose-at": last_read + 1})
        lost = self.power_off(port, tmp, False)
        shown = lost.stdout + lost.stderr
        records = changes(log, 0)
        reads = [i for i, r in enumerate(records) if r[:2] == (JOB, "Get")]
        self.assertEqual(lost.returncode, 0, shown)
        self.assertEqual(lost.stdout.strip(), "Power state 'Off' was applied successfully", shown)
        self.assertEqual(len([r for r in records if r[1] == POWER]), 1, records)
        self.assertEqual((len(reads), reads[-1]), (7, len(records) - 1), "the lost read made again, last: %s" % records)
        self.assertEqual(hooks.instances("CIM_AssociatedPowerManagementService")[0]["PowerState"], "8")


class NoReadAfterTheJobsEnd(unittest.TestCase):
    """Every command that waits on a job ends with the read that saw it end, in text and JSON; a cut of that read's
    own reply is a failed read, read again, and the command ends as without the cut: nothing is sent again."""

    WORDS = [["-t", "software[1]", "install", "http://127.0.0.1/fw.bin"],
             ["-t", "computersystem[0]/user[1]", "disable"],
             ["-t", "battery[0]", "disable"],
             ["-t", "computersystem[0]", "power", "off"]]

    def test_a_cut_read_of_a_completed_job_is_read_again(self):
        with tempfile.TemporaryDirectory() as tmp:
            log = os.path.join(tmp, "sim.log")
            with simulator("--auth", "none", "--power-job", "--log", log) as port:
                hooks = Hooks("http://127.0.0.1:%d" % port)
                for words in self.WORDS:
                    hooks.reset()
                    clean = run(*login_options(port), *words, binary=QUICK)
                    records = changes(log, 0)
                    self.assertEqual(clean.returncode, 0, clean.stdout + clean.stderr)
                    # The job ends at its first read (--job-polls 1): that read is the last request.
                    ended = next(i for i, r in enumerate(records) if r[:2] == (JOB, "Get"))
                    self.assertEqual(ended, len(records) - 1, records)
                    for as_json in (False, True):
                        with self.subTest(words=words, json=as_json):
                            hooks.reset()
                            # The reply after the first `ended` is the job read's, cut in the middle.
                            hooks.switch({"drop-after": ended})
                            if as_json:
                                path = os.path.join(tmp, "in.json")
                                with open(path, "w") as f:
                                    json.dump({**login_json(port), "t": words[1], "Commands": words[2:]}, f)
                                result = run("-ji", path, binary=QUICK)
                                self.assertEqual(json_documents(result.stdout)[-1]["ErrorCode"], 0, result.stdout)
                            else:
                                result = run(*login_options(port), *words, binary=QUICK)
                                self.assertEqual(result.stdout, clean.stdout)
                            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                            # The same requests and the job read once more: nothing else sent again.
                            self.assertEqual(changes(log, 0), records + [records[ended]])


class JobStories(unittest.TestCase):
    """A job's story as the controller tells it. An answer that says a job started and names none is no wait that ran
    out; a job that reads Query Pending once is still running, and its wait goes on; three reads of a job that come
    back refused, cut, empty, unreadable or late say it could not be read, under the command's own heading, whatever
    spoiled them; the boot role and opaque data say a job not ended as every other wait does, in text and JSON."""

    def words(self, port, tmp, target, words, as_json, timeout=None):
        """Runs the words in text or JSON, with the exchanges' time limit `timeout` (seconds) when given."""
        if as_json:
            handle, path = tempfile.mkstemp(suffix=".json", dir=tmp)
            with os.fdopen(handle, "w") as f:
                json.dump({**login_json(port), "t": target, "Commands": words,
                           **({"T": timeout} if timeout else {})}, f)
            return run("-ji", path, binary=QUICK)
        return run(*login_options(port), *(["-T", str(timeout)] if timeout else []), "-t", target, *words,
                   binary=QUICK)

    def test_what_the_controller_says_of_a_job_is_what_the_command_says(self):
        with tempfile.TemporaryDirectory() as tmp:
            log = os.path.join(tmp, "sim.log")
            with simulator("--power-job", "--job-unnamed", POWER, "--job-polls", "2", "--job-state-once", "12",
                           "--log", log) as port:
                hooks = Hooks("http://127.0.0.1:%d" % port)
                for as_json in (False, True):
                    with self.subTest(story="power off answered 4096 with no job", json=as_json):
                        hooks.reset()
                        result = self.words(port, tmp, "computersystem[0]", ["power", "off"], as_json)
                        shown = result.stdout + result.stderr
                        records = changes(log, 0)
                        self.assertEqual(result.returncode, 255, shown)
                        self.assertIn(POWER + ": a job started that the system did not name; whether the change is "
                                      "made is not known", shown)
                        self.assertNotIn("had not ended", shown)
                        self.assertNotIn("Waiting", shown)
                        self.assertEqual(len([r for r in records if r[1] == POWER]), 1, records)
                        self.assertEqual(records[-1][1], POWER, "no job read: " + shown)
                        if not as_json:
                            self.assertRegex(result.stderr, "^Error: Power Operation failed\nReason: "
                                                            "CIM_PowerManagementService::" + POWER, shown)
                    with self.subTest(story="a user enable whose job reads Query Pending once", json=as_json):
                        hooks.reset()
                        result = self.words(port, tmp, "computersystem[0]/user[1]", ["enable"], as_json)
                        shown = result.stdout + result.stderr
                        self.assertEqual(result.returncode, 0, shown)
                        self.assertIn("User Enabled Successfully", shown)
                        # Read Query Pending, then Completed at the next look: two reads.
                        self.assertEqual(len([r for r in changes(log, 0) if r[:2] == (JOB, "Get")]), 2, shown)
                    with self.subTest(story="a user enable whose job reads are refused", json=as_json):
                        hooks.reset()
                        hooks.switch({"fault-on": [JOB + "/Get"]})
                        result = self.words(port, tmp, "computersystem[0]/user[1]", ["enable"], as_json)
                        shown = result.stdout + result.stderr
                        self.assertEqual(result.returncode, 255, shown)
                        self.assertIn("RequestStateChange: its job could not be read; whether the change is made is "
                                      "not known (", shown)
                        self.assertEqual(len([r for r in changes(log, 0) if r[:2] == (JOB, "Get")]), 3)
                        if not as_json:
                            # Under the command's own heading, on the lines after the wait's notice.
                            self.assertRegex(result.stderr, r"(?m)^Error: Enabling User\nReason: RequestStateChange: "
                                                            r"its job could not be read", shown)

    def test_a_job_whose_reads_come_back_unreadable_could_not_be_read(self):
        # The job ends Completed at its first read, whose reply and the two after it are spoiled: a fault, a reply cut
        # in half, an empty one, one behind a DOCTYPE, one past the client's time-out. Whatever spoiled them, the
        # change may be made: each waiting command keeps its heading, says its job could not be read with the
        # failure's text, fails, and sends its method once and nothing after the three reads.
        # A simulator for each kind and mode, side by side: a late reply's rows wait seconds each.
        runs = [(kind, as_json) for kind in UNREADABLE for as_json in (False, True)]
        with tempfile.TemporaryDirectory() as tmp:
            with concurrent.futures.ThreadPoolExecutor(len(runs)) as pool:
                ran = [row for rows in pool.map(lambda run: self.unreadable_rows(tmp, *run), runs) for row in rows]
        for (kind, (target, words, method, name, text_heading, json_heading), as_json), result, records in ran:
            with self.subTest(kind=kind, words=[target] + words, json=as_json):
                shown = result.stdout + result.stderr
                self.assertEqual(result.returncode, 255, shown)
                said = name + ": its job could not be read; whether the change is made is not known ("
                self.assertIn(said + UNREADABLE[kind][1], shown)
                self.assertNotIn("successfully", shown.lower())
                sent = [i for i, r in enumerate(records) if r[1] == method]
                self.assertEqual(len(sent), 1, records)
                self.assertEqual(records[sent[0] + 1:], [(JOB, "Get", None)] * 3, "sent after the method: %s" % records)
                if as_json:
                    answer = json_documents(result.stdout)[-1]
                    self.assertEqual(answer["ErrorMessage"], json_heading, shown)
                    self.assertIn(said, answer["VerboseMessage"], shown)
                else:
                    self.assertRegex(result.stderr, "(?m)^" + re.escape(text_heading) + "\nReason: " + re.escape(said),
                                     shown)

    def unreadable_rows(self, tmp, kind, as_json):
        """The waiting commands in text or JSON on a simulator of their own whose job reads `kind` spoils: for each,
        (kind, the command's row, JSON), the result and the requests the simulator got."""
        rows = []
        log = os.path.join(tmp, "%s-%s.log" % (kind.replace(" ", "-"), as_json))
        with simulator("--power-job", "--job-method", "SetBootConfigRole", "--job-method", "Write", "--log", log,
                       *UNREADABLE[kind][0]) as port:
            hooks = Hooks("http://127.0.0.1:%d" % port)
            for row in WAITING:
                hooks.reset()
                # A reply past two seconds is a timed-out one.
                result = self.words(port, tmp, row[0], row[1], as_json, timeout=2)
                # A switch waits for the late replies' connections, whose requests are logged with their reply.
                hooks.switch({})
                rows.append(((kind, row, as_json), result, changes(log, 0)))
        return rows

    def test_boot_role_and_opaque_data_say_a_job_not_ended(self):
        # (target, words, the command's heading in text and in JSON): jobs that never end, run side by side (each
        # waits 100 s on QUICK's clock).
        rows = [("bootconfig[0]", ["setdefault"], ("Set Default Boot Failed",) * 2),
                ("bootconfig[1]", ["setnext"], ("Set Next Boot Failed",) * 2),
                ("opaquemanagementdata[0]", ["write", "0", "hello"], ("Error: Writing data",) * 2),
                ("computersystem[0]", ["opaquemanagementdata", "create", "notes", "64"],
                 ("Error: OpaquemanagementData Creation failed", "OpaquemanagementData Creation failed"))]
        with tempfile.TemporaryDirectory() as tmp:
            with simulator("--job-method", "SetBootConfigRole", "--job-method", "Write", "--job-method", "Create",
                           "--job-seconds", "3600") as port:
                runs = [(row, as_json) for row in rows for as_json in (False, True)]
                with concurrent.futures.ThreadPoolExecutor(len(runs)) as pool:
                    results = list(pool.map(lambda r: self.words(port, tmp, r[0][0], r[0][1], r[1]), runs))
        for ((_target, words, (text_heading, json_heading)), as_json), result in zip(runs, results):
            with self.subTest(words=words, json=as_json):
                shown = result.stdout + result.stderr
                self.assertEqual(result.returncode, 255, shown)
                self.assertIn(": its job had not ended when the wait for it ended", shown)
                for wrong in ("Function not supported", "Job Started", "contiguously"):
                    self.assertNotIn(wrong, shown)
                if as_json:
                    self.assertEqual(json_documents(result.stdout)[-1]["ErrorMessage"], json_heading, shown)
                else:
                    self.assertRegex(result.stderr, "(?m)^" + re.escape(text_heading) + "\nReason: ", shown)


class RebootJobAtTheWaitsEnd:
    """A start whose reboot job the controller ends 85 s after the request, and each of whose jobs reads Query
    Pending once while it runs (the enables' end at their second read), ends as with fast jobs: exit 0, no word of a
    failure, one power change."""

    @classmethod
    def start_simulators(cls):
        cls.context = simulator("--auth", "none", "--log", cls.log, "--power-job", *seconds_switch(85),
                                "--job-polls", "2", "--job-state-once", "12")
        cls.port = cls.context.__enter__()
        cls.hooks = Hooks("http://127.0.0.1:%d" % cls.port)
        cls.login, cls.login_json = login_options(cls.port), login_json(cls.port)

    def test_a_reboot_job_that_ends_in_the_last_interval(self):
        # Text mode, whose step line stands open while the job is waited for (the JSON answer of a slow job is
        # power off's row above).
        for word in self.WORDS:
            with self.subTest(word=word.name):
                self.prepare(word)
                ran = self.start(word, False, {})
                self.assertEqual(ran.code, 0, ran.shown)
                self.assertFalse(says_failure(ran.stdout, ran.stderr, False), ran.shown)
                self.assertEqual(len([r for r in ran.records if r[1] == POWER]), 1, ran.records)
                # The wait's notice on a line of its own: the step's line open at it is ended first.
                self.assertEqual(len(NOTICE.findall(ran.stderr)), 1, ran.stderr)
                self.assertRegex(ran.stdout + ran.stderr, self.STEP_ENDED)
                self.put_back(word.family, self.states(word.family))


class TextRebootJob(RebootJobAtTheWaitsEnd, AccountTable, unittest.TestCase):
    WORDS = (text("starttcr", 60),)
    # The step's line is on standard output, the notice on standard error.
    STEP_ENDED = r"Step \[2/5\] Rebooting the system \.\.\. \n"


class KVMRebootJob(RebootJobAtTheWaitsEnd, WithViewer, AccountTable, unittest.TestCase):
    WORDS = (kvm("startkvm", 60),)
    # The step's line and the notice are both on standard error.
    STEP_ENDED = r"\[2/4\] Rebooting the system \.\.\.\nWaiting for the job"


if __name__ == "__main__":
    unittest.main()
