"""Lumikon's exit codes as the console that starts it reads them: a first
connection that fails is shown and ends with 4, a missing key file ends with
2 at once, a refused command line ends with 0 and says why in the viewer's
log (the other command-line checks are unit tests of the start-up)."""
import glob
import os
import tempfile
import unittest

from lumikon_run import USER, ViewerTestCase, port_in_use
from sshd_peer import free_port


class LumikonExitTest(ViewerTestCase):
    def test_a_failed_first_connection_is_reported_and_ends_with_code_4(self):
        closed = free_port()
        cases = [
            ("refused key", self.ssh_port, "stranger", True, "Closing Viewer."),
            ("unknown host key", self.ssh_port, "user", False,
             "host key of 127.0.0.1:%d is not known" % self.ssh_port),
            ("nothing listens", closed, "user", True, "Closing Viewer."),
        ]
        for name, port, key, known, line in cases:
            with self.subTest(name):
                if port == closed and port_in_use(port):
                    self.skipTest("port %d is in use" % port)
                self.work = tempfile.mkdtemp(dir=self.tmp.name)  # a log of the case's own
                self.start_viewer("-h", "127.0.0.1", "-p", str(port), "-u", USER, "-i", self.key_file(key),
                                  host_key_known=known)
                box = self.x.find("Unable to connect to VNC host 127.0.0.1:%d." % port, exact=True)
                self.assertIsNotNone(box, self.log())
                self.x.request_close(box)
                self.assertEqual(self.viewer.wait(timeout=20), 4, self.log())
                self.assertIn(line, self.log())
                if not known:
                    # Refused once, refused for good: no second tunnel.
                    self.assertNotIn("SSH connection retry attempt", self.log())

    def test_bad_command_lines_end_with_their_codes_and_log_lines(self):
        key = self.key_file("user")
        missing = self.key_file("missing")
        cases = [
            (["-h", "127.0.0.1", "-p", "70000", "-u", "kvm", "-i", key], 0, "ERROR: Invalid port 70000."),
            (["-h", "127.0.0.1", "-u", "kvm", "-i", missing], 2,
             "ERROR: KVMSSHKey does not exist in the path provided. Error code: 2"),
            (["-JSON", "https://portal/launch?base64JSON=e30="], 0, "JSON input provided Launching viewer for Vokt"),
        ]
        for args, code, line in cases:
            with self.subTest(args=args):
                for old in glob.glob(os.path.join(self.work, "Lumikon_*.log")):
                    os.remove(old)
                viewer = self.start_viewer(*args, platform="offscreen")
                self.assertEqual(viewer.wait(timeout=20), code)
                self.assertIn(line, self.log())
                self.assertIn("INFO:  Norvex KVM Viewer logging started. $$<Lumikon><", self.log())


if __name__ == "__main__":
    unittest.main()
