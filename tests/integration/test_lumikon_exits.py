"""Lumikon's exit codes as the console that starts it reads them: a refused
SSH key is shown and ends with 2, a missing key file ends with 2 at once, a
refused command line ends with 0 and says why in the viewer's log (the other
command-line checks are unit tests of the start-up)."""
import glob
import os
import unittest

from lumikon_run import USER, ViewerTestCase


class LumikonExitTest(ViewerTestCase):
    def test_refused_key_is_reported_and_ends_with_code_2(self):
        self.start_viewer("-h", "127.0.0.1", "-p", str(self.ssh_port), "-u", USER, "-i", self.key_file("stranger"))
        box = self.x.find("Unable to connect to VNC host 127.0.0.1:%d." % self.ssh_port, exact=True)
        self.assertIsNotNone(box, self.log())
        self.x.request_close(box)
        self.assertEqual(self.viewer.wait(timeout=20), 2, self.log())
        self.assertIn("Closing Viewer.", self.log())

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
