"""What the -o dump and the VANTREL_DEBUG_OUTPUT log do with the name they are
given: a regular file is replaced (the dump) or added to (the log); a pipe, a
terminal or a device is written to as it is, and a pipe without a reader is
never waited on; a folder and anything else is refused and left as it was."""
import json
import os
import re
import select
import stat
import subprocess
import tempfile
import threading
import time
import unittest
from xml.etree import ElementTree

from dashsim_run import ClassSimulatorCase, login_options
from vantrel_run import VANTREL, run

FAILED = 255
ENUMERATE = ["enumerate", "computersystem"]


class FifoReader:
    """A reader of a FIFO that is there before the writer comes (opened
    non-blocking, then waiting with a bounded poll), and reads to the end."""

    def __init__(self, fifo):
        self.fd = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
        self.received = b""
        self.thread = threading.Thread(target=self._read)
        self.thread.start()

    def _read(self):
        poller = select.poll()
        poller.register(self.fd, select.POLLIN)
        # No hang-up is seen before a first writer came; an end after one is.
        while poller.poll(60000):
            try:
                data = os.read(self.fd, 65536)
            except BlockingIOError:
                continue
            if not data:
                break
            self.received += data

    def finish(self):
        self.thread.join(timeout=90)
        os.close(self.fd)
        return self.received.decode(errors="replace")


class Drain:
    """Reads a FIFO while a run lasts, as the owner of one planted in a shared
    folder would: opened non-blocking (nothing waits for a writer that may
    never come), read until finish()."""

    def __init__(self, fifo):
        self.fd = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
        self.received = b""
        self.done = threading.Event()
        self.thread = threading.Thread(target=self._read)
        self.thread.start()

    def _read(self):
        while True:
            last = self.done.is_set()
            try:
                while data := os.read(self.fd, 65536):
                    self.received += data
            except BlockingIOError:
                pass
            if last:
                return
            time.sleep(0.05)

    def finish(self):
        self.done.set()
        self.thread.join(timeout=30)
        os.close(self.fd)
        return self.received


def documents(text):
    """The JSON documents of `text`, one after another, as a streaming
    decoder reads them."""
    decoder, text, found = json.JSONDecoder(), text.strip(), []
    while text:
        document, end = decoder.raw_decode(text)
        found.append(document)
        text = text[end:].strip()
    return found


@unittest.skipUnless(os.path.isfile(VANTREL), "VANTREL_STAGE holds no bin/vantrel")
class DumpNames(ClassSimulatorCase, unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.tmp = folder.name

    def dump_to(self, name, env=None):
        return run("-v", "2", "-o", name, *login_options(self.port), *ENUMERATE, env=env)

    def test_a_folder_is_refused_and_kept(self):
        folder = os.path.join(self.tmp, "dump")
        os.mkdir(folder)
        result = self.dump_to(folder)
        self.assertEqual(result.returncode, FAILED, result.stdout + result.stderr)
        self.assertIn("Unable to open output file " + folder, result.stderr)
        self.assertTrue(os.path.isdir(folder), "the folder is still there")

    def test_a_character_device_is_written_as_it_is(self):
        if os.geteuid() != 0:
            self.skipTest("making a device node needs root")
        device = os.path.join(self.tmp, "null")
        try:
            os.mknod(device, 0o666 | stat.S_IFCHR, os.makedev(1, 3))
        except PermissionError as error:
            self.skipTest("no device node can be made here: %s" % error)
        os.chmod(device, 0o666)
        result = self.dump_to(device)
        self.assertEqual(result.returncode, 0, result.stderr)
        status = os.lstat(device)
        self.assertTrue(stat.S_ISCHR(status.st_mode), "the device is still a device")
        self.assertEqual((status.st_rdev, stat.S_IMODE(status.st_mode)), (os.makedev(1, 3), 0o666))

    def test_a_fifo_with_a_reader_gets_the_dump_and_every_log_record(self):
        fifo = os.path.join(self.tmp, "fifo")
        os.mkfifo(fifo, 0o644)
        reader = FifoReader(fifo)
        result = self.dump_to(fifo)
        dump = reader.finish()
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("Envelope", dump)
        self.assertTrue(stat.S_ISFIFO(os.lstat(fifo).st_mode), "the FIFO is still there")
        self.assertEqual(stat.S_IMODE(os.lstat(fifo).st_mode), 0o644)

        # The log is opened once: its reader gets the run's records to the end
        # (reopened for each record, the second open waited for a new reader).
        reader = FifoReader(fifo)
        result = run(*login_options(self.port), *ENUMERATE, env={"VANTREL_DEBUG_OUTPUT": fifo})
        received = reader.finish()
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertGreater(received.count("\n"), 1, received)

    def test_a_fifo_without_a_reader_is_never_waited_on(self):
        fifo = os.path.join(self.tmp, "fifo")
        os.mkfifo(fifo, 0o600)
        # run() fails the test on its time limit where vantrel would wait.
        result = self.dump_to(fifo)
        self.assertEqual(result.returncode, FAILED, result.stdout + result.stderr)
        self.assertIn("Unable to open output file " + fifo, result.stderr)
        result = run(*login_options(self.port), *ENUMERATE, env={"VANTREL_DEBUG_OUTPUT": fifo})
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr.count("VANTREL_DEBUG_OUTPUT: the log file %s is not written to" % fifo), 1,
                         result.stderr)
        self.assertTrue(stat.S_ISFIFO(os.lstat(fifo).st_mode), "the FIFO is still there")

    def test_standard_output_into_a_pipe_gets_the_dump(self):
        result = self.dump_to("/dev/stdout")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("Envelope", result.stdout)
        self.assertTrue(os.path.islink("/dev/stdout"), "the link is still there")


@unittest.skipUnless(os.path.isfile(VANTREL), "VANTREL_STAGE holds no bin/vantrel")
class StreamedResults(ClassSimulatorCase, unittest.TestCase):
    """A -jo name that takes a text only once (a pipe, a FIFO, our own
    standard output) gets the run's documents once, and our own descriptors
    are written as the shell opened them."""

    KVM_NAMES = ["KVMRedirection0", "KVMRedirection1", "KVMRedirection2", "KVMRedirection3"]

    def setUp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.tmp = folder.name

    def request(self, request, name="in.json"):
        path = os.path.join(self.tmp, name)
        with open(path, "w") as f:
            json.dump(request, f)
        return path

    def login(self):
        return {"h": "127.0.0.1", "p": str(self.port), "S": "http", "u": "admin", "P": "Secret123"}

    def run_into(self, args, stdout):
        return subprocess.run([VANTREL, *args], stdout=stdout, stderr=subprocess.PIPE, text=True, timeout=60,
                              cwd=os.path.dirname(VANTREL), env={k: v for k, v in os.environ.items()
                                                                 if k != "VANTREL_DEBUG_OUTPUT"})

    def appended_log(self):
        log = os.path.join(self.tmp, "log.txt")
        with open(log, "w") as f:
            f.write("first line\nsecond line\n")
        os.chmod(log, 0o644)
        return log

    def test_standard_output_appending_to_a_file_keeps_it_and_its_mode(self):
        single = self.request({"Commands": ["version"]})
        batch = self.request({"Commands": ["version"], "batch": [{"h": "a"}]}, "batch.json")
        rows = [
            dict(name="-jo result", args=["-ji", single, "-jo", "/dev/stdout"], written="9.0.0.724"),
            dict(name="batch report", args=["-ji", batch, "-jo", "/dev/stdout"], written="batch_results"),
            dict(name="-o dump", args=["-v", "2", "-o", "/dev/stdout", *login_options(self.port), *ENUMERATE],
                 written="Envelope"),
        ]
        for row in rows:
            with self.subTest(row["name"]):
                log = self.appended_log()
                with open(log, "a") as appending:
                    result = self.run_into(row["args"], appending)
                self.assertEqual(result.returncode, 0, result.stderr)
                with open(log) as f:
                    text = f.read()
                self.assertTrue(text.startswith("first line\nsecond line\n"), text[:200])
                self.assertIn(row["written"], text)
                self.assertEqual(oct(stat.S_IMODE(os.stat(log).st_mode)), oct(0o644))

    def test_a_result_that_reaches_standard_output_arrives_once(self):
        # The batch prints its report as well as writing it to -jo: where the
        # -jo name is the file standard output writes to, the file must still
        # hold one JSON document.
        single = self.request({"Commands": ["version"]})
        batch = self.request({"Commands": ["version"], "batch": [{"h": "a"}]}, "batch.json")
        out = os.path.join(self.tmp, "out.json")
        for name, args, into in [("-jo result > OUT", ["-ji", single, "-jo", out], out),
                                 ("batch report > OUT", ["-ji", batch, "-jo", out], out),
                                 ("batch report -jo /dev/stdout", ["-ji", batch, "-jo", "/dev/stdout"], None)]:
            with self.subTest(name):
                if into:
                    with open(into, "w") as output:
                        result = self.run_into(args, output)
                    with open(into) as f:
                        received = f.read()
                else:
                    result = self.run_into(args, subprocess.PIPE)
                    received = result.stdout
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(len(documents(received)), 1, received[:3000])

    def test_every_access_point_arrives_once_as_one_array(self):
        request = self.request({**self.login(), "t": "kvmredirection[*]", "Commands": ["show"]})
        fifo = os.path.join(self.tmp, "fifo")
        os.mkfifo(fifo, 0o600)
        log = self.appended_log()
        for name in ("a pipe", "a FIFO", "standard output appending to a file"):
            with self.subTest(name):
                if name == "a pipe":
                    result = self.run_into(["-ji", request, "-jo", "/dev/stdout"], subprocess.PIPE)
                    received = result.stdout
                elif name == "a FIFO":
                    reader = FifoReader(fifo)
                    result = self.run_into(["-ji", request, "-jo", fifo], subprocess.PIPE)
                    received = reader.finish()
                else:
                    with open(log, "a") as appending:
                        result = self.run_into(["-ji", request, "-jo", "/dev/stdout"], appending)
                    with open(log) as f:
                        received = f.read().split("second line\n", 1)[1]
                self.assertEqual(result.returncode, 0, result.stderr)
                written = documents(received)
                self.assertEqual(len(written), 1, received)
                self.assertEqual([record["Name"] for record in written[0]], self.KVM_NAMES)


@unittest.skipUnless(os.path.isfile(VANTREL), "VANTREL_STAGE holds no bin/vantrel")
class GivenDescriptors(unittest.TestCase):
    """/dev/fd/N and its kin name only the descriptors the caller gave the
    run; one the run opened itself (its log, its dump) is refused."""

    def setUp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.tmp = folder.name
        self.request = os.path.join(self.tmp, "in.json")
        with open(self.request, "w") as f:
            json.dump({"Commands": ["version"]}, f)

    def run_shell(self, script, env=None):
        """`script` run by sh with $V the program and $IN the request; the
        program is exec'd, so $$ is its own process id."""
        full_env = {k: v for k, v in os.environ.items() if k != "VANTREL_DEBUG_OUTPUT"}
        full_env.update({"V": VANTREL, "IN": self.request, **(env or {})})
        return subprocess.run(["sh", "-c", script], capture_output=True, text=True, timeout=60, cwd=self.tmp,
                              env=full_env)

    def test_a_descriptor_the_run_opened_itself_is_refused(self):
        # With a log the run opens its own descriptors from 3 on.
        for number in range(3, 8):
            for name in ("/dev/fd/%d", "/proc/self/fd/%d", "/proc/$$/fd/%d"):
                name = name % number
                with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                    log = os.path.join(folder, "log.txt")
                    result = self.run_shell('exec "$V" -ji "$IN" -jo %s' % name, {"VANTREL_DEBUG_OUTPUT": log})
                    output = result.stdout + result.stderr
                    self.assertEqual(result.returncode, 255, output)
                    self.assertRegex(output, r"Unable to open output file /(dev|proc/(self|\d+))/fd/%d, "
                                             r"GetLastError=9" % number)
                    with open(log) as f:
                        self.assertFalse('"Members"' in f.read(), "the result went into the run's own log")

    def test_a_descriptor_the_caller_gave_is_written_as_it_stands(self):
        written = os.path.join(self.tmp, "given.txt")
        for name in ("/dev/fd/5", "/proc/self/fd/5", "/proc/$$/fd/5"):
            with self.subTest(name):
                with open(written, "w") as f:
                    f.write("first line\n")
                os.chmod(written, 0o644)
                result = self.run_shell('exec "$V" -ji "$IN" -jo %s 5>>given.txt' % name)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                with open(written) as f:
                    self.assertEqual(f.readline(), "first line\n")
                    self.assertEqual(json.load(f), {"Members": [{"Version": "9.0.0.724"}]})
                self.assertEqual(stat.S_IMODE(os.stat(written).st_mode), 0o644)

    def test_a_standard_descriptor_closed_at_start_is_taken_by_no_file_of_ours(self):
        # Started with standard output closed, the run's first open would
        # take its number: here the duplicate of standard error its log is
        # written through, which it then takes for standard output.
        for closed in ("1>&-", "0<&- 1>&-"):
            with self.subTest(closed):
                result = self.run_shell('exec "$V" version %s' % closed, {"VANTREL_DEBUG_OUTPUT": "/dev/stderr"})
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertIn("INFO:  Fetching Installation Path", result.stderr)
        # Standard output closed at start is no descriptor given to name.
        for name in ("/dev/stdout", "/dev/fd/1"):
            with self.subTest(name):
                self.assertEqual(self.run_shell('exec "$V" -ji "$IN" -jo %s 1>&-' % name).returncode, 255)

    def test_without_the_systems_list_the_given_descriptors_are_still_told_apart(self):
        # Where /proc/self/fd is not the system's list (no /proc mounted, or
        # here another file system over it) the run tries each number instead.
        hide = "mount -t tmpfs none /proc/$$/fd"
        if subprocess.run(["unshare", "-rm", "sh", "-c", hide], capture_output=True).returncode != 0:
            self.skipTest("no private mount over /proc here")
        hidden = "exec unshare -rm sh -c '%s && exec \"$V\" -ji \"$IN\" -jo %%s' %%s" % hide
        written = os.path.join(self.tmp, "given.txt")
        log = os.path.join(self.tmp, "log.txt")
        rows = [("given", "/dev/fd/5", "5>given.txt", {}, 0),
                ("opened by the run", "/dev/fd/3", "", {"VANTREL_DEBUG_OUTPUT": log}, 255)]
        for name, path, redirect, env, code in rows:
            with self.subTest(name):
                result = self.run_shell(hidden % (path, redirect), env)
                self.assertEqual(result.returncode, code, result.stdout + result.stderr)
                if code == 0:
                    with open(written) as f:
                        self.assertEqual(json.load(f), {"Members": [{"Version": "9.0.0.724"}]})

    def test_standard_input_output_and_error_by_name(self):
        for name, descriptor in (("/dev/stdin", 0), ("/dev/stdout", 1), ("/dev/stderr", 2)):
            with self.subTest(name):
                result = self.run_shell('exec "$V" -ji "$IN" -jo %s %d>given.txt' % (name, descriptor))
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                with open(os.path.join(self.tmp, "given.txt")) as f:
                    self.assertEqual(json.load(f), {"Members": [{"Version": "9.0.0.724"}]})


@unittest.skipUnless(os.path.isfile(VANTREL), "VANTREL_STAGE holds no bin/vantrel")
class OneFileTwoStreams(ClassSimulatorCase, unittest.TestCase):
    """The -o dump named as the file standard output writes to: the dump and
    the result share it line by line, in the order written, never one cut
    into a line of the other."""

    COMMAND = ["-t", "computersystem[0]", "power", "status"]

    def expect_whole_lines(self, text):
        self.assertEqual(text.count("Power state"), 1, text[-3000:])
        self.assertRegex(text, r"(^|\n)Power state *: On\n", text[-3000:])
        # The result comes after the dump of its exchange, and every dump
        # line is one the dump wrote whole: each envelope parses.
        self.assertLess(text.rfind("</s:Envelope>"), text.find("Power state"), text[-3000:])
        for envelope in re.findall(r"<s:Envelope.*?</s:Envelope>", text, re.S):
            ElementTree.fromstring(envelope)

    def test_the_dump_and_the_result_keep_their_lines_whole(self):
        rows = [("/dev/stdout", subprocess.PIPE, None), ("/dev/fd/1", subprocess.PIPE, None),
                ("/proc/self/fd/1", subprocess.PIPE, None), ("/dev/stderr", subprocess.STDOUT, None),
                # The log's records go there too.
                ("/dev/stdout", subprocess.PIPE, "/dev/stdout")]
        for name, stderr, log in rows:
            env = {k: v for k, v in os.environ.items() if k != "VANTREL_DEBUG_OUTPUT"}
            if log:
                env["VANTREL_DEBUG_OUTPUT"] = log
            for attempt in range(5):
                with self.subTest(name, log=log, attempt=attempt):
                    result = subprocess.run([VANTREL, "-v", "2", "-o", name, *login_options(self.port),
                                             *self.COMMAND], stdout=subprocess.PIPE, stderr=stderr, text=True,
                                            timeout=60, cwd=os.path.dirname(VANTREL), env=env)
                    self.assertEqual(result.returncode, 0, result.stdout + (result.stderr or ""))
                    self.assertIn("Envelope", result.stdout)
                    self.expect_whole_lines(result.stdout)

    def test_a_file_the_shell_sends_output_to_keeps_both_writers_text(self):
        # -o names the file standard output already goes to: removed and made
        # anew, it would take the result with it.
        with tempfile.TemporaryDirectory() as tmp:
            dump = os.path.join(tmp, "dump.txt")
            for redirect in (">", ">>"):
                with self.subTest(redirect):
                    with open(dump, "w") as f:
                        f.write("an earlier line\n")
                    result = subprocess.run(["sh", "-c", 'exec "$@" %s "$0"' % redirect, dump, VANTREL, "-v", "2",
                                             "-o", dump, *login_options(self.port), *self.COMMAND],
                                            capture_output=True, text=True, timeout=60,
                                            cwd=os.path.dirname(VANTREL), env=self.env_without_log())
                    self.assertEqual(result.returncode, 0, result.stderr)
                    with open(dump) as f:
                        text = f.read()
                    self.assertEqual(text.startswith("an earlier line\n"), redirect == ">>", text[:200])
                    self.assertIn("Envelope", text)
                    self.expect_whole_lines(text)

    def test_a_result_named_as_the_log_keeps_the_log(self):
        # -jo names the log's file: replaced, it would drop the records
        # written so far and those still to come.
        with tempfile.TemporaryDirectory() as tmp:
            request = os.path.join(tmp, "in.json")
            with open(request, "w") as f:
                json.dump({"Commands": ["version"]}, f)
            out = os.path.join(tmp, "out.json")
            env = {**self.env_without_log(), "VANTREL_DEBUG_OUTPUT": out}
            result = subprocess.run([VANTREL, "-ji", request, "-jo", out], capture_output=True, text=True,
                                    timeout=60, cwd=os.path.dirname(VANTREL), env=env)
            self.assertEqual(result.returncode, 0, result.stderr)
            with open(out) as f:
                text = f.read()
            records = re.findall(r"^\[\d+\]-\[.*?\$\$<[^>]*><thread = [^>]*>\n", text, re.M | re.S)
            self.assertIn("INFO:  Fetching Installation Path", "".join(records))
            rest = text
            for record in records:
                rest = rest.replace(record, "", 1)
            self.assertEqual(json.loads(rest), {"Members": [{"Version": "9.0.0.724"}]})

    @staticmethod
    def env_without_log():
        return {k: v for k, v in os.environ.items() if k != "VANTREL_DEBUG_OUTPUT"}


if __name__ == "__main__":
    unittest.main()
