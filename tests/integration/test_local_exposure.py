"""What other local users can see of a run, and what a run does for a log
nobody keeps: the -P password in the process's command line, the modes of the
files that receive the traffic, the log records' work with no log set."""
import fcntl
import json
import os
import shutil
import signal
import socket
import stat
import struct
import subprocess
import tempfile
import termios
import threading
import time
import unittest

from dashsim_run import login_options, simulator
from test_output_names import Drain, FifoReader
from vantrel_run import (VANTREL, cores_land_in, dumpable, dumps_cores, skip_unless_dumpable_tells,
                         with_core_dumps, without_ptrace_privilege)

PASSWORD = "Pw-in-argv-42"
VERSION = {"Members": [{"Version": "9.0.0.724"}]}
SINGLE = {"Commands": ["version"]}
BATCH = {"Commands": ["version"], "batch": [{"h": "a"}]}


def program_env(extra=None):
    env = dict(os.environ)
    env.pop("VANTREL_DEBUG_OUTPUT", None)
    env.update(extra or {})
    return env


class SilentPeer:
    """A loopback port that accepts connections and never answers."""

    def __init__(self):
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.port = self.listener.getsockname()[1]
        self.accepted = threading.Event()
        self.connections = []
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        try:
            while True:
                self.connections.append(self.listener.accept()[0])
                self.accepted.set()
        except OSError:
            pass

    def close(self):
        self.listener.close()
        for connection in self.connections:
            connection.close()


class CommandLine(unittest.TestCase):
    def words_while_connecting(self, command):
        """The words after the program's name in /proc/PID/cmdline, read while
        vantrel waits for a peer that never answers, and the words it was given."""
        peer = SilentPeer()
        args = ["-h", "127.0.0.1", "-p", str(peer.port), "-S", "http", "-u", "admin", "-P", PASSWORD, "-T", "30",
                *command]
        process = subprocess.Popen([VANTREL, *args], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   cwd=os.path.dirname(VANTREL), env=program_env())
        try:
            # The connection comes after the command line was read.
            self.assertTrue(peer.accepted.wait(30), "vantrel never connected")
            with open("/proc/%d/cmdline" % process.pid, "rb") as f:
                words = f.read().split(b"\0")[1:-1]
        finally:
            process.terminate()
            process.wait(timeout=30)
            peer.close()
        return [word.decode() for word in words], args

    # /proc/PID/cmdline is readable by every local user for the whole run.
    def test_the_password_is_overwritten_once_read(self):
        hidden, args = self.words_while_connecting(["enumerate", "computersystem"])
        self.assertEqual(hidden, [w if w != PASSWORD else "x" * len(PASSWORD) for w in args])

    def test_passwords_among_the_command_words_are_overwritten_once_read(self):
        secret = "Word-Pw-77"
        for command in (["-t", "computersystem[0]", "user", "add", "bob", secret],
                        ["-t", "user[1]", "changepassword", secret],
                        ["-t", "diskinfo[1]", "wipedisk", "enable", secret]):
            with self.subTest(command=command[1:3]):
                hidden, args = self.words_while_connecting(command)
                self.assertEqual(hidden, [w if w not in (PASSWORD, secret) else "x" * len(w) for w in args])


def drained(stream, timeout=30):
    """Whether the reader of the pipe or FIFO that `stream` writes to has taken every byte written so far."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if struct.unpack("i", fcntl.ioctl(stream, termios.FIONREAD, b"\0" * 4))[0] == 0:
            return True
        time.sleep(0.05)
    return False


class SecretsComingIn(unittest.TestCase):
    """Every way a secret comes in to vantrel, caught while it is still arriving or while vantrel works with it: the
    process is marked not dumpable (another process of its user cannot look into it, and Ctrl+\\ with core dumps on
    leaves no core) and its command line holds no secret."""

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)
        self.peer = SilentPeer()
        self.addCleanup(self.peer.close)
        skip_unless_dumpable_tells(self)

    @staticmethod
    def child():
        dumps_cores()
        without_ptrace_privilege()

    def fifo(self, name):
        """A FIFO in the test's folder, held open for reading and writing by the test, so that a reader of it never
        sees its end: the writer's end, open."""
        path = os.path.join(self.tmp.name, name)
        os.mkfifo(path, 0o600)
        writer = os.fdopen(os.open(path, os.O_RDWR), "wb", buffering=0)
        self.addCleanup(writer.close)
        return path, writer

    def rows(self):
        """Each way in: the arguments and environment, the text sent (to standard input, or to `into`), and whether
        the look is taken once vantrel reads the text and waits for more ("reads") or once it has connected to a peer
        that never answers ("connects")."""
        port = str(self.peer.port)
        login = {"h": "127.0.0.1", "p": port, "S": "http", "u": "admin"}
        shell = "-h 127.0.0.1 -p %s -S http -u admin -T 30 " % port
        json_input, json_writer = self.fifo("input.json")
        registry, registry_writer = self.fifo("registry.reg")
        return (
            dict(name="JSON command words without P", args=["-jdo"], wait="connects",
                 send=json.dumps({**login, "t": "computersystem[0]",
                                  "Commands": ["user", "add", "bob", "Word-Pass-5521"]}) + "\n",
                 secrets=["Word-Pass-5521"]),
            dict(name="a batch entry", args=["-jdo"], wait="connects",
                 send=json.dumps({"batch": [{**login, "t": "computersystem[0]",
                                             "Commands": ["user", "add", "bob", "Batch-Pass-3317"]}]}) + "\n",
                 secrets=["Batch-Pass-3317"]),
            dict(name="a shell line, the shell started without -P", args=["shell"], wait="connects",
                 send=shell + "-t computersystem[0] user add bob Shell-Pass-6631\n", secrets=["Shell-Pass-6631"]),
            dict(name="a shell line with -P, its end not yet come", args=["shell"], wait="reads",
                 send=shell + "-P Shell-Pass-4420", secrets=["Shell-Pass-4420"]),
            dict(name="a -jdo line, its end not yet come", args=["-jdo"], wait="reads",
                 send=json.dumps({**login, "P": "Json-Pass-7704", "Commands": ["enumerate"]}),
                 secrets=["Json-Pass-7704"]),
            dict(name="a -ji FIFO whose writer stays open", args=["-ji", json_input], wait="reads", into=json_writer,
                 send=json.dumps({**login, "P": "Fifo-Pass-2289", "Commands": ["enumerate"]}),
                 secrets=["Fifo-Pass-2289"]),
            dict(name="-P and a command word while the registry file blocks",
                 args=["-h", "127.0.0.1", "-u", "admin", "-P", "Reg-Pass-9964", "-t", "computersystem[0]", "user",
                       "add", "bob", "Word-Pass-1175"],
                 env={"VANTREL_REGISTRY_FILE": registry}, wait="reads", into=registry_writer,
                 send="Windows Registry Editor Version 5.00\r\n", secrets=["Reg-Pass-9964", "Word-Pass-1175"]),
            dict(name="-P past a mistyped option while the registry file blocks",
                 args=["-hh", "127.0.0.1", "-u", "admin", "-P", "Typo-Pass-3381", "enumerate"],
                 env={"VANTREL_REGISTRY_FILE": registry}, wait="reads", into=registry_writer,
                 send="Windows Registry Editor Version 5.00\r\n", secrets=["Typo-Pass-3381"]),
            dict(name="no secret at all: discover", args=["-h", "127.0.0.1", "-p", port, "-S", "http", "-T", "30",
                                                          "discover"], wait="connects", send="", secrets=[]),
        )

    def test_the_process_is_marked_and_its_command_line_holds_no_secret(self):
        cores_land = cores_land_in(tempfile.mkdtemp(dir=self.tmp.name))
        for row in self.rows():
            with self.subTest(row["name"]):
                folder = tempfile.mkdtemp(dir=self.tmp.name)
                process = subprocess.Popen([VANTREL, *row["args"]], stdin=subprocess.PIPE,
                                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=folder,
                                           env=with_core_dumps(program_env(row.get("env"))), preexec_fn=self.child)
                try:
                    writer = row.get("into", process.stdin)
                    writer.write(row["send"].encode())
                    writer.flush()
                    if row["wait"] == "connects":
                        self.assertTrue(self.peer.accepted.wait(30), "vantrel never connected")
                    else:
                        self.assertTrue(drained(writer), "vantrel never read its input")
                    with open("/proc/%d/cmdline" % process.pid, "rb") as f:
                        words = f.read()
                    for secret in row["secrets"]:
                        self.assertNotIn(secret.encode(), words)
                    self.assertFalse(dumpable(process.pid))
                    process.send_signal(signal.SIGQUIT)
                    self.assertEqual(process.wait(timeout=60), -signal.SIGQUIT)
                    if cores_land:
                        self.assertEqual(os.listdir(folder), [])
                finally:
                    if process.poll() is None:
                        process.kill()
                        process.wait()
                    process.stdin.close()
                    self.peer.accepted.clear()
                shutil.rmtree(folder)


class TrafficFiles(unittest.TestCase):
    # The -o dump holds every request and reply; the log, hosts and users.
    def test_are_created_readable_by_their_owner_only(self):
        with tempfile.TemporaryDirectory() as tmp, simulator() as port:
            dump = os.path.join(tmp, "dump.txt")
            log = os.path.join(tmp, "log.txt")
            result = subprocess.run([VANTREL, "-v", "2", "-o", dump, *login_options(port), "enumerate",
                                     "computersystem"], capture_output=True, text=True, umask=0o022,
                                    cwd=os.path.dirname(VANTREL), env=program_env({"VANTREL_DEBUG_OUTPUT": log}))
            self.assertEqual(result.returncode, 0, result.stderr)
            for path in (dump, log):
                with self.subTest(path=os.path.basename(path)):
                    self.assertGreater(os.path.getsize(path), 0)
                    self.assertEqual(os.stat(path).st_mode & 0o777, 0o600)


class ResultFiles(unittest.TestCase):
    """The -jo file, a batch entry's file and the batch report can hold what a
    command answers, a console's one-time password among it."""

    def run_json(self, tmp, request, result_file):
        request_file = os.path.join(tmp, "in.json")
        with open(request_file, "w") as f:
            json.dump(request, f)
        return subprocess.run([VANTREL, "-ji", request_file, "-jo", result_file], capture_output=True, text=True,
                              umask=0o022, cwd=os.path.dirname(VANTREL), env=program_env(), timeout=60)

    def test_are_readable_by_their_owner_only(self):
        # A batch entry's file is removed once read; it is written as these
        # are (the unit tests of the one writer show its mode).
        cases = [("-jo result", SINGLE), ("batch report", BATCH)]
        for name, request in cases:
            for existing in (False, True):
                with self.subTest(name, existing=existing), tempfile.TemporaryDirectory() as tmp:
                    written = os.path.join(tmp, "out.json")
                    if existing:
                        with open(written, "w") as f:
                            f.write("an older and much longer text than any answer of version\n" * 50)
                        os.chmod(written, 0o644)
                    result = self.run_json(tmp, request, written)
                    self.assertEqual(result.returncode, 0, result.stderr)
                    self.assertEqual(oct(os.stat(written).st_mode & 0o777), oct(0o600))
                    with open(written) as f:
                        # One document: an existing file is still replaced, not added to.
                        self.assertIn("9.0.0.724", json.dumps(json.load(f)))

    def test_a_pipe_or_a_terminal_named_as_the_file_keeps_working(self):
        result = self.run_json(self.tmp(), SINGLE, "/dev/stdout")
        self.assertEqual((result.returncode, json.loads(result.stdout)), (0, VERSION), result.stderr)
        tmp = self.tmp()
        fifo = os.path.join(tmp, "fifo")
        os.mkfifo(fifo, 0o644)
        # Nothing waits for a reader: without one the result is not written.
        result = self.run_json(tmp, SINGLE, fifo)
        self.assertEqual(result.returncode, 255, result.stdout + result.stderr)
        self.assertIn("Unable to open output file " + fifo, result.stdout + result.stderr)
        reader = FifoReader(fifo)
        result = self.run_json(tmp, SINGLE, fifo)
        received = reader.finish()
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(json.loads(received), VERSION)
        self.assertEqual(oct(os.stat(fifo).st_mode & 0o777), oct(0o644), "a pipe keeps its mode")

    def tmp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        return folder.name


class PlantedLinks(unittest.TestCase):
    """A symbolic link planted where a run writes (by anyone who may write to
    the folder) never leads the run into the file it names: a whole result
    replaces the link, a dump or log to be added to refuses it (the -o dump
    fails the run, exit 255)."""

    def test_no_written_file_follows_a_link_to_another_file(self):
        with simulator() as port:
            rows = [
                dict(name="-jo result", link="out.json", args=["-ji", "in.json", "-jo", "out.json"],
                     request=SINGLE, replaced=True),
                dict(name="batch report", link="out.json", args=["-ji", "in.json", "-jo", "out.json"],
                     request=BATCH, replaced=True),
                dict(name="batch entry", link="out.json.0", args=["-ji", "in.json", "-jo", "out.json"],
                     request=BATCH, replaced=False),
                # A run starts by removing an old dump, a file: a link is refused and stays.
                dict(name="-o dump", link="dump.txt", dangling=True, refused=True,
                     args=["-v", "2", "-o", "dump.txt", *login_options(port), "enumerate", "computersystem"]),
                dict(name="-o dump to a file", link="dump.txt", refused=True,
                     args=["-v", "2", "-o", "dump.txt", *login_options(port), "enumerate", "computersystem"]),
                dict(name="debug log", link="log.txt", args=["version"], env={"VANTREL_DEBUG_OUTPUT": "log.txt"}),
            ]
            for row in rows:
                with self.subTest(row["name"]), tempfile.TemporaryDirectory() as tmp:
                    victim = os.path.join(tmp, "victim.txt")
                    if not row.get("dangling"):
                        with open(victim, "w") as f:
                            f.write("the user's own file\n")
                        os.chmod(victim, 0o644)
                    link = os.path.join(tmp, row["link"])
                    os.symlink("victim.txt", link)
                    if "request" in row:
                        with open(os.path.join(tmp, "in.json"), "w") as f:
                            json.dump(row["request"], f)
                    env = program_env({k: os.path.join(tmp, v) for k, v in row.get("env", {}).items()})
                    result = subprocess.run([VANTREL, *row["args"]], capture_output=True, text=True, umask=0o022,
                                            cwd=tmp, env=env)
                    self.assertEqual(result.returncode, 255 if row.get("refused") else 0,
                                     result.stdout + result.stderr)
                    if row.get("refused"):
                        self.assertTrue(os.path.islink(link), "the link stays")
                    if row.get("dangling"):
                        self.assertFalse(os.path.exists(victim), "nothing made where the link leads")
                        continue
                    with open(victim) as f:
                        self.assertEqual(f.read(), "the user's own file\n")
                    self.assertEqual(oct(os.stat(victim).st_mode & 0o777), oct(0o644))
                    if row.get("replaced"):
                        self.assertFalse(os.path.islink(link))
                        self.assertEqual(oct(os.stat(link).st_mode & 0o777), oct(0o600))
                        with open(link) as f:
                            self.assertIn("9.0.0.724", f.read())
                    if row["name"] == "batch report":
                        report = json.loads(result.stdout)
                        self.assertEqual(report["batch_results"][0]["data"], VERSION)
                    if row["name"] == "batch entry":
                        # An entry's file is made new or not at all: the entry fails with the reason.
                        self.assertTrue(os.path.islink(link), "the link stays")
                        entry = json.loads(result.stdout)["batch_results"][0]
                        self.assertEqual(entry["status"], "error")
                        self.assertIn("Unable to open output file out.json.0", entry["data"]["ErrorMessage"])


@unittest.skipUnless(os.geteuid() == 0 and shutil.which("setpriv"), "needs root and setpriv to run as two users")
class SharedStickyFolder(unittest.TestCase):
    """Another user of a shared sticky folder (mode 1777), or of a team folder
    (1770 or 0770, a group both users are in) puts a node of its own, or a
    hard link to a file, where a run of ours will write: the run never
    writes into it, as its owner could read what a run writes (a console's
    one-time password, say). A whole result is refused (exit 255); the debug
    log is not written, with one line saying so."""

    OURS, THEIRS = 1001, 65534
    # A group both users are in, the group of a team folder.
    TEAM = 4173
    PLANTED = "the other user's text\n"
    # Folders others may add to: everyone (sticky), the team (sticky or not).
    FOLDERS = [("shared sticky folder", 0o1777), ("team folder", 0o1770), ("team folder, not sticky", 0o770)]

    def run_as_ours(self, tmp, args, env=None):
        groups = "--groups=%d" % self.TEAM if os.stat(tmp).st_gid == self.TEAM else "--clear-groups"
        command = ["setpriv", "--reuid=%d" % self.OURS, "--regid=%d" % self.OURS, groups, VANTREL, *args]
        return subprocess.run(command, capture_output=True, text=True, cwd=tmp, timeout=60,
                              env=program_env({"HOME": tmp, **(env or {})}))

    def plant(self, tmp, name, hard_link):
        """The other user's 0666 file at `name`, or a hard link to one."""
        theirs = os.path.join(tmp, name if not hard_link else "theirs.txt")
        with open(theirs, "w") as f:
            f.write(self.PLANTED)
        os.chown(theirs, self.THEIRS, self.THEIRS)
        os.chmod(theirs, 0o666)
        if hard_link:
            os.link(theirs, os.path.join(tmp, name))

    def expect_untouched(self, path):
        status = os.stat(path)
        self.assertEqual((status.st_uid, stat.S_IMODE(status.st_mode)), (self.THEIRS, 0o666))
        with open(path) as f:
            self.assertEqual(f.read(), self.PLANTED)

    def test_a_planted_file_or_hard_link_is_never_written_into(self):
        rows = [
            dict(name="-jo result", planted="out.json", request=SINGLE, args=["-ji", "in.json", "-jo", "out.json"],
                 refused=True),
            dict(name="batch report", planted="out.json", request=BATCH, args=["-ji", "in.json", "-jo", "out.json"],
                 refused=True),
            # The entry fails; the report, a file of our own, says so.
            dict(name="batch entry", planted="out.json.0", request=BATCH, args=["-ji", "in.json", "-jo", "out.json"]),
            dict(name="-o dump", planted="dump.txt", args=["-v", "2", "-o", "dump.txt", "version"], refused=True),
            dict(name="debug log", planted="log.txt", args=["version"], env={"VANTREL_DEBUG_OUTPUT": "log.txt"},
                 said="VANTREL_DEBUG_OUTPUT: the log file log.txt is not written to"),
        ]
        for row in rows:
            for hard_link in (False, True):
                with self.subTest(row["name"], hard_link=hard_link), tempfile.TemporaryDirectory() as tmp:
                    os.chmod(tmp, 0o1777)
                    if "request" in row:
                        with open(os.path.join(tmp, "in.json"), "w") as f:
                            json.dump(row["request"], f)
                    self.plant(tmp, row["planted"], hard_link)
                    result = self.run_as_ours(tmp, row["args"], row.get("env"))
                    output = result.stdout + result.stderr
                    self.expect_untouched(os.path.join(tmp, row["planted"]))
                    if row.get("refused"):
                        self.assertEqual(result.returncode, 255, output)
                        self.assertIn("Unable to open output file", output)
                        continue
                    self.assertEqual(result.returncode, 0, output)
                    if "said" in row:
                        self.assertEqual(result.stderr.count(row["said"]), 1, result.stderr)
                    if row["name"] == "batch entry":
                        self.expect_failed_entry(tmp, "out.json.0")
                        self.assertNotIn(self.PLANTED.strip(), output, "nothing of the other user's file is read")

    def expect_failed_entry(self, tmp, name):
        """The report, a file of our own, has the entry as an "error" whose
        data is the reason its file could not be made."""
        report = os.path.join(tmp, "out.json")
        self.assertEqual(os.stat(report).st_uid, self.OURS)
        with open(report) as f:
            entry = json.load(f)["batch_results"][0]
        self.assertEqual(entry["status"], "error")
        self.assertIn("Unable to open output file " + name, entry["data"]["ErrorMessage"])

    def plant_fifo(self, tmp, name, through_link):
        """The other user's FIFO at `name`, or its link there to a FIFO of its own."""
        fifo = os.path.join(tmp, "theirs.fifo" if through_link else name)
        os.mkfifo(fifo, 0o666)
        os.chmod(fifo, 0o666)
        os.chown(fifo, self.THEIRS, os.stat(tmp).st_gid)
        if through_link:
            os.symlink("theirs.fifo", os.path.join(tmp, name))
            os.lchown(os.path.join(tmp, name), self.THEIRS, self.THEIRS)
        return fifo

    def folder(self, tmp, mode):
        """`tmp` made a folder of `mode`: everyone's, or the team's."""
        os.chown(tmp, 0, self.TEAM if mode & 0o7 == 0 else 0)
        os.chmod(tmp, mode)

    def test_another_users_fifo_or_a_link_to_one_gets_nothing(self):
        rows = [
            dict(name="-jo result", planted="out.json", request=SINGLE, args=["-ji", "in.json", "-jo", "out.json"],
                 refused="out.json"),
            dict(name="batch report", planted="out.json", request=BATCH, args=["-ji", "in.json", "-jo", "out.json"],
                 refused="out.json"),
            dict(name="batch entry", planted="out.json.0", request=BATCH, args=["-ji", "in.json", "-jo", "out.json"]),
            dict(name="-o dump", planted="dump.txt", args=["-v", "2", "-o", "dump.txt", "version"],
                 refused="dump.txt"),
            dict(name="listener's dump", planted="dump.txt",
                 args=["-v", "2", "-o", "dump.txt", "-p", "1", "listenevents"], refused="dump.txt"),
            dict(name="debug log", planted="log.txt", args=["version"], env={"VANTREL_DEBUG_OUTPUT": "log.txt"},
                 said="VANTREL_DEBUG_OUTPUT: the log file log.txt is not written to"),
        ]
        for folder, mode in self.FOLDERS:
            for row in rows:
                # Where the folder is not sticky a whole result may replace their link.
                for through_link in (False, True) if mode & stat.S_ISVTX else (False,):
                    with self.subTest(row["name"], folder=folder, through_link=through_link), \
                            tempfile.TemporaryDirectory() as tmp:
                        self.folder(tmp, mode)
                        self.expect_fifo_gets_nothing(tmp, row, through_link)

    def expect_fifo_gets_nothing(self, tmp, row, through_link):
        if "request" in row:
            with open(os.path.join(tmp, "in.json"), "w") as f:
                json.dump(row["request"], f)
        fifo = self.plant_fifo(tmp, row["planted"], through_link)
        reader = Drain(fifo)
        try:
            result = self.run_as_ours(tmp, row["args"], row.get("env"))
        finally:
            received = reader.finish()
        output = result.stdout + result.stderr
        self.assertEqual(received, b"", "the other user's reader gets nothing")
        planted = os.lstat(os.path.join(tmp, row["planted"]))
        self.assertEqual((planted.st_uid, stat.S_ISLNK(planted.st_mode), stat.S_ISFIFO(planted.st_mode)),
                         (self.THEIRS, through_link, not through_link), "the node is still theirs")
        if row.get("refused"):
            self.assertEqual(result.returncode, 255, output)
            # EPERM: the FIFO is another user's.
            refusal = "Unable to open output file %s, GetLastError=" % row["refused"]
            self.assertIn(refusal if through_link else refusal + "1", output)
            return
        self.assertEqual(result.returncode, 0, output)
        if "said" in row:
            self.assertEqual(result.stderr.count(row["said"]), 1, result.stderr)
        if row["name"] == "batch entry":
            self.expect_failed_entry(tmp, row["planted"])

    def test_a_batch_entry_name_is_never_read_back_from_another_users_fifo(self):
        # The other user keeps its FIFO open and has written into it: a read
        # of the name would wait for good, or take its text as the answer.
        with tempfile.TemporaryDirectory() as tmp:
            os.chmod(tmp, 0o1777)
            with open(os.path.join(tmp, "in.json"), "w") as f:
                json.dump(BATCH, f)
            fifo = self.plant_fifo(tmp, "out.json.0", False)
            holder = os.open(fifo, os.O_RDWR | os.O_NONBLOCK)
            try:
                os.write(holder, b'{"injected":1}')
                result = self.run_as_ours(tmp, ["-ji", "in.json", "-jo", "out.json"])
                left = os.read(holder, 65536)
            finally:
                os.close(holder)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            self.assertNotIn("injected", result.stdout)
            self.assertEqual(left, b'{"injected":1}', "nothing read from it, nothing written into it")
            self.assertTrue(stat.S_ISFIFO(os.lstat(fifo).st_mode), "the FIFO is still there")
            self.expect_failed_entry(tmp, "out.json.0")


@unittest.skipUnless(os.geteuid() == 0 and shutil.which("unshare"), "needs root and unshare for a private mount")
class DeviceAtAnEntryName(unittest.TestCase):
    """Device nodes at batch entry names, made in a tmpfs of a private mount
    namespace (nothing outside it sees them): a zero device never ends, a
    null device reads as nothing. Neither is read back nor removed."""

    SCRIPT = """set -e
mount -t tmpfs -o mode=1777 none "$1"
cp "$2/in.json" "$1/"
mknod "$1/out.json.0" c 1 5
mknod "$1/out.json.1" c 1 3
cd "$1"
set +e
timeout 30 "$3" -ji in.json -jo out.json > "$2/stdout" 2> "$2/stderr"
echo $? > "$2/rc"
stat -c %F out.json.0 out.json.1 > "$2/kinds"
ls -A > "$2/names"
"""

    def test_is_neither_read_back_nor_removed(self):
        with tempfile.TemporaryDirectory() as mount, tempfile.TemporaryDirectory() as out:
            with open(os.path.join(out, "in.json"), "w") as f:
                json.dump({"Commands": ["version"], "batch": [{"h": "a"}, {"h": "b"}]}, f)
            result = subprocess.run(["unshare", "-m", "--propagation", "private", "sh", "-c", self.SCRIPT, "sh",
                                     mount, out, VANTREL], capture_output=True, text=True, timeout=90,
                                    env=program_env())
            if not os.path.exists(os.path.join(out, "rc")):
                self.skipTest("no private mount namespace here: " + result.stderr.strip())

            def read(name):
                with open(os.path.join(out, name)) as f:
                    return f.read()
            self.assertEqual(read("rc").strip(), "0", read("stdout") + read("stderr"))
            self.assertEqual(read("kinds").split("\n")[:2], ["character special file"] * 2)
            self.assertEqual(sorted(read("names").split()), ["in.json", "out.json", "out.json.0", "out.json.1"])
            report = json.loads(read("stdout"))
            for index, entry in enumerate(report["batch_results"]):
                self.assertEqual(entry["status"], "error")
                self.assertIn("Unable to open output file out.json.%d" % index, entry["data"]["ErrorMessage"])


class LogRecords(unittest.TestCase):
    def status_reads(self, extra_env):
        """How often a `vantrel version` run opens /proc/self/status (each log
        record's header reads it)."""
        with tempfile.TemporaryDirectory() as tmp:
            trace = os.path.join(tmp, "trace")
            env = program_env(extra_env)
            # LeakSanitizer cannot run under ptrace.
            env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
            result = subprocess.run(["strace", "-f", "-e", "trace=openat", "-o", trace, VANTREL, "version"],
                                    capture_output=True, text=True, cwd=os.path.dirname(VANTREL), env=env)
            if result.returncode != 0 and "ptrace" in result.stderr.lower():
                self.skipTest("strace cannot trace here: " + result.stderr.strip())
            self.assertEqual(result.stdout, "Vantrel v9.0.0.724\n", result.stderr)
            with open(trace) as f:
                return f.read().count('"/proc/self/status"')

    @unittest.skipUnless(shutil.which("strace"), "strace is not installed")
    def test_are_not_made_when_no_log_is_set(self):
        with tempfile.TemporaryDirectory() as tmp:
            self.assertGreater(self.status_reads({"VANTREL_DEBUG_OUTPUT": os.path.join(tmp, "log")}), 0)
        self.assertEqual(self.status_reads({}), 0)


if __name__ == "__main__":
    unittest.main()
