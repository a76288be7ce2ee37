"""What the -o dump and the VANTREL_DEBUG_OUTPUT log do with the name they are
given: a regular file is replaced (the dump) or added to (the log); a pipe, a
terminal or a device is written to as it is, and a pipe without a reader is
never waited on; a folder and anything else is refused and left as it was."""
import os
import select
import stat
import tempfile
import threading
import unittest

from dashsim_run import login_options, simulator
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


@unittest.skipUnless(os.path.isfile(VANTREL), "VANTREL_STAGE holds no bin/vantrel")
class DumpNames(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls._simulator = simulator()
        cls.port = cls._simulator.__enter__()

    @classmethod
    def tearDownClass(cls):
        cls._simulator.__exit__(None, None, None)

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


if __name__ == "__main__":
    unittest.main()
