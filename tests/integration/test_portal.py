"""The viewer's portal road end to end: the staged Lumikon started with -JSON
as the portal starts it, in an installation folder of the test's own whose
settings file points the outside viewers at recording stand-ins, and the test
portal (tools/portalsim) over HTTPS with its test CA configured. No window
shows: the outside viewer replaces the viewer's own."""
import base64
import glob
import json
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

from lumikon_run import wait_until

STAGE = os.environ.get("VANTREL_STAGE", "")
SOURCE = os.environ.get("VANTREL_SOURCE", os.path.join(os.path.dirname(__file__), "..", ".."))
LUMIKON = os.path.join(STAGE, "bin", "Lumikon")
PORTALSIM = os.path.join(SOURCE, "tools", "portalsim", "portalsim.py")

# Records its arguments, the hand-over block its environment names, and
# whether the block is owner-only.
TVN_STANDIN = r'''#!/usr/bin/env python3
import json, os, stat, sys
name = os.environ.get("VANTREL_HANDOVER_BLOCK", "")
path = "/dev/shm/" + name.lstrip("/")
with open(path, "rb") as f:
    text = f.read().split(b"\0", 1)[0].decode()
with open(sys.argv[0] + ".record", "w") as f:
    json.dump({"args": sys.argv[1:], "block": text, "block_path": path,
               "mode": stat.S_IMODE(os.stat(path).st_mode)}, f)
'''

# Records its arguments, and the password file's content and mode while it runs.
PUTTY_STANDIN = r'''#!/usr/bin/env python3
import json, os, stat, sys
args = sys.argv[1:]
record = {"args": args}
if "-pwfile" in args:
    path = args[args.index("-pwfile") + 1]
    with open(path) as f:
        record["password"] = f.read()
    record["mode"] = stat.S_IMODE(os.stat(path).st_mode)
with open(sys.argv[0] + ".record", "w") as f:
    json.dump(record, f)
'''

# Records that it runs, then stays until the test lets it go (or 30 s pass).
WAITING_STANDIN = r'''#!/usr/bin/env python3
import os, sys, time
open(sys.argv[0] + ".started", "w").close()
deadline = time.time() + 30
while not os.path.exists(sys.argv[0] + ".release") and time.time() < deadline:
    time.sleep(0.05)
'''


# A record of the viewer's log, a line made to pass for one, and a record that
# names the launch's PuTTY values as taken.
RECORD = r"^\[\d+\]-\[ \d+ M \] .* \$\$<Lumikon><[^<>]*><thread = \d+ \(0x[0-9a-f]+\)>$"
FORGED = "[1]-[ 0 M ] INFO: Launching Putty with Host: 10.6.6.6 $$<Lumikon><Mon Jan  5 10:00:00.000 2026 UTC>"
TAKEN = r"^\[\d+\]-\[ \d+ M \] INFO: Launching Putty with"


def launch_argument(launch):
    return "vokt://launch?base64JSON=" + base64.b64encode(json.dumps(launch).encode()).decode()


@unittest.skipUnless(os.path.exists(LUMIKON), "Lumikon is not staged")
@unittest.skipUnless(shutil.which("openssl"), "openssl is missing")
class PortalRoadTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        d = cls.tmp.name
        cls.record = os.path.join(d, "portal.jsonl")
        cls.portal = subprocess.Popen([sys.executable, PORTALSIM, "--workdir", d, "--record", cls.record],
                                      stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        ports = json.loads(cls.portal.stdout.readline())
        cls.server = "https://localhost:%d" % ports["trusted"]
        cls.ca = ports["ca"]
        # An installation of the test's own: bin/Lumikon, config/ beside it.
        cls.bin = os.path.join(d, "inst", "bin")
        os.makedirs(cls.bin)
        os.makedirs(os.path.join(d, "inst", "config"))
        cls.lumikon = os.path.join(cls.bin, "Lumikon")
        try:
            os.link(LUMIKON, cls.lumikon)
        except OSError:
            shutil.copy2(LUMIKON, cls.lumikon)
        cls.tvn = cls.standin("tvn-standin", TVN_STANDIN)
        cls.putty = cls.standin("putty-standin", PUTTY_STANDIN)

    @classmethod
    def tearDownClass(cls):
        cls.portal.stdin.close()
        cls.portal.wait(timeout=10)
        cls.portal.stdout.close()
        cls.tmp.cleanup()

    @classmethod
    def standin(cls, name, text):
        path = os.path.join(cls.tmp.name, name)
        with open(path, "w") as f:
            f.write(text)
        os.chmod(path, stat.S_IRWXU)
        return path

    def setUp(self):
        self.work = tempfile.mkdtemp(dir=self.tmp.name)

    def configure(self, **paths):
        with open(os.path.join(self.tmp.name, "inst", "config", "outsideViewers.json"), "w") as f:
            json.dump(paths, f)

    def run_viewer(self, launch, tmpdir=None):
        env = dict(os.environ, TMPDIR=tmpdir or self.work, HOME=self.work, QT_QPA_PLATFORM="offscreen",
                   LUMIKON_PORTAL_CA=self.ca)
        viewer = subprocess.run([self.lumikon, "-JSON", launch_argument(launch)], env=env, timeout=15,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        return viewer.returncode, self.log() + viewer.stderr

    def log(self):
        text = ""
        for path in glob.glob(os.path.join(self.work, "Lumikon_*.log")):
            with open(path, errors="replace") as f:
                text += f.read()
        return text

    def portal_requests(self, path):
        with open(self.record) as f:
            return [r for r in map(json.loads, f) if r["path"] == path]

    def web(self, exit_path):
        return {"server": self.server, "jwtToken": "launch-token", "url": self.server + exit_path,
                "username": "ann", "deviceId": 42, "profile": "kvm", "instanceNumber": "1"}

    def taken(self, program):
        with open(program + ".record") as f:
            record = json.load(f)
        os.remove(program + ".record")
        return record

    def assert_exit_post(self, path, log):
        posts = self.portal_requests(path)
        self.assertEqual(len(posts), 1, log)
        self.assertEqual(posts[0]["authorization"], "Bearer launch-token")
        body = json.loads(posts[0]["body"])
        self.assertEqual((body["command"], body["target_id"], body["jwt"]), ("disable", 42, "launch-token"))

    def test_tvn_viewer_reads_the_password_from_the_block_then_the_session_ends_with_the_exit_post(self):
        self.configure(tvnViewer=self.tvn)
        code, log = self.run_viewer({"viewerName": "TVNViewer", "remoteHost": "10.9.8.7", "port": "5901",
                                     "password": "tvn-secret", "web": self.web("/vokt/exit-tvn")})
        self.assertEqual(code, 0, log)
        seen = self.taken(self.tvn)
        self.assertEqual(seen["args"], ["-host=10.9.8.7", "-port=5901"])
        self.assertEqual(seen["block"], "tvn-secret")
        self.assertEqual(seen["mode"], 0o600)
        self.assertFalse(os.path.exists(seen["block_path"]))
        self.assert_exit_post("/vokt/exit-tvn", log)
        self.assertIn("TVNViewer process exited", log)
        self.assertIn("Token refresh timer started with interval: 240000 ms", log)
        for secret in ("tvn-secret", "launch-token"):
            self.assertNotIn(secret, log)

    def test_putty_gets_its_password_in_a_file_removed_after_its_end(self):
        self.configure(putty=self.putty)
        code, log = self.run_viewer({
            "viewerName": "TVNViewer",
            "putty": {"host": "10.9.8.7", "port": "2222", "protocol": "SSH", "userName": "ann",
                      "password": "putty-secret"},
            "web": self.web("/vokt/exit-putty")})
        self.assertEqual(code, 0, log)
        seen = self.taken(self.putty)
        self.assertEqual(seen["args"][:6], ["-ssh", "-P", "2222", "10.9.8.7", "-l", "ann"])
        self.assertEqual(seen["args"][6], "-pwfile")
        self.assertEqual((seen["password"], seen["mode"]), ("putty-secret", 0o600))
        self.assertFalse(os.path.exists(seen["args"][7]))
        self.assert_exit_post("/vokt/exit-putty", log)
        self.assertNotIn("putty-secret", log)

    def test_a_temporary_folder_that_cannot_hold_puttys_password_ends_the_session_before_it_begins(self):
        self.configure(putty=self.putty)
        missing = os.path.join(self.work, "no-such-tmp")
        code, log = self.run_viewer({
            "putty": {"host": "10.9.8.7", "port": "2222", "protocol": "ssh", "password": "putty-secret"},
            "web": self.web("/vokt/exit-no-tmp")}, tmpdir=missing)
        self.assertEqual(code, 4, log)
        # The log lies in the same TMPDIR: standard error says why.
        self.assertIn("Lumikon: Putty could not be started: TMPDIR %s cannot hold the password file: it cannot be "
                      "opened as a folder: No such file or directory" % missing, log)
        self.assertFalse(os.path.exists(self.putty + ".record"), "PuTTY ran")
        self.assertEqual(self.portal_requests("/vokt/exit-no-tmp"), [])

    def test_brindo_without_an_exit_url_gets_the_host_and_the_session_ends_without_a_post(self):
        brindo = self.standin("brindo-standin", TVN_STANDIN)
        self.configure(brindo=brindo)
        code, log = self.run_viewer({"viewerName": "Brindo", "remoteHost": "10.9.8.7",
                                     "web": {"server": self.server, "jwtToken": "launch-token"}})
        self.assertEqual(code, 0, log)
        seen = self.taken(brindo)
        self.assertEqual((seen["args"], seen["block"]), ([], "10.9.8.7"))
        self.assertIn("Brindo process exited", log)
        self.assertIn("Token refresh timer stopped", log)
        self.assertNotIn("sending POST request", log)

    def test_a_viewer_that_cannot_start_is_reported_and_no_exit_post_is_sent(self):
        self.configure(putty=os.path.join(self.tmp.name, "no-such-putty"))
        code, log = self.run_viewer({
            "putty": {"host": "10.9.8.7", "port": "22", "protocol": "ssh"}, "web": self.web("/vokt/exit-missing")})
        self.assertEqual(code, 4, log)
        self.assertIn("ERROR: Putty could not be started: ", log)
        self.assertIn("Token refresh timer stopped", log)
        self.assertEqual(self.portal_requests("/vokt/exit-missing"), [])

    def test_the_launch_argument_is_not_in_the_command_line_while_the_outside_viewer_runs(self):
        waiting = self.standin("waiting-standin", WAITING_STANDIN)
        self.configure(tvnViewer=waiting)
        launch = launch_argument({"viewerName": "TVNViewer", "remoteHost": "10.9.8.7", "port": "5901",
                                  "password": "argv-secret", "web": self.web("/vokt/exit-argv")})
        env = dict(os.environ, TMPDIR=self.work, HOME=self.work, QT_QPA_PLATFORM="offscreen",
                   LUMIKON_PORTAL_CA=self.ca)
        viewer = subprocess.Popen([self.lumikon, "-JSON", launch], env=env, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        try:
            self.assertTrue(wait_until(lambda: os.path.exists(waiting + ".started")), self.log())
            with open("/proc/%d/cmdline" % viewer.pid, "rb") as f:
                words = f.read().split(b"\0")[1:-1]
        finally:
            open(waiting + ".release", "w").close()
            viewer.wait(timeout=30)
        self.assertEqual(words, [b"-JSON", b"x" * len(launch)])
        self.assertEqual(viewer.returncode, 0, self.log())
        self.assert_exit_post("/vokt/exit-argv", self.log())

    def test_the_log_is_its_owners_only_and_names_the_exit_url_without_its_query(self):
        brindo = self.standin("brindo-query-standin", TVN_STANDIN)
        self.configure(brindo=brindo)
        web = dict(self.web("/vokt/exit-query"), url=self.server + "/vokt/exit-query?token=url-secret")
        code, log = self.run_viewer({"viewerName": "Brindo", "remoteHost": "10.9.8.7", "web": web})
        self.assertEqual(code, 0, log)
        self.taken(brindo)
        posts = self.portal_requests("/vokt/exit-query")
        self.assertEqual([p["query"] for p in posts], ["token=url-secret"])
        self.assertIn("Stored web.url for POST request: %s/vokt/exit-query $$" % self.server, log)
        self.assertNotIn("url-secret", log)
        logs = glob.glob(os.path.join(self.work, "Lumikon_*.log"))
        self.assertEqual([stat.S_IMODE(os.stat(path).st_mode) for path in logs], [0o600])

    def test_hostile_launch_values_are_refused_and_nothing_starts(self):
        # PuTTY takes "-proxycmd" as its switch and runs the command; neither
        # PuTTY nor TigerVNC's viewer knows "--" to end the switches.
        legacy = self.standin("legacy-standin", PUTTY_STANDIN)
        self.configure(putty=self.putty, tvnViewer=self.tvn, legacyViewer=legacy)
        marker = os.path.join(self.tmp.name, "proxycmd-ran")
        putty = {"host": "10.9.8.7", "port": "22", "protocol": "ssh"}
        rows = (
            ("putty host", {"putty": dict(putty, host="-proxycmd touch " + marker)},
             "Rejected Putty host from the launch argument: not a host name or address", 4),
            ("putty port with a switch", {"putty": dict(putty, port="22 -x")},
             "Rejected Putty port from the launch argument: not a number from 1 to 65535", 4),
            ("putty port with a command", {"putty": dict(putty, port="1;id")},
             "Rejected Putty port from the launch argument: not a number from 1 to 65535", 4),
            ("putty user", {"putty": dict(putty, userName="-oProxyCommand=touch " + marker)},
             "Rejected Putty user name from the launch argument", 4),
            ("putty user with a blank", {"putty": dict(putty, userName="ann -x")},
             "Rejected Putty user name from the launch argument", 4),
            ("legacy host", {"viewerName": "NorvexKVMConnect", "remoteHost": "-proxycmd"},
             "Rejected NorvexKVMConnect host from the launch argument: not a host name or address", 4),
            ("tvn host", {"viewerName": "TVNViewer", "remoteHost": "via=10.0.0.1", "port": "5901"},
             "Rejected host: not a host name or address", 4),
            ("tvn port", {"viewerName": "TVNViewer", "remoteHost": "10.9.8.7", "port": "22 -x"},
             "Rejected port: not a number from 1 to 65535", 4),
            ("key file", {"viewerName": "Lumikon", "remoteHost": "10.9.8.7", "sshKeyFileName": "../../x"},
             "Rejected file name from the launch argument: ../../x", 2),
            # A line end in a value would add a record of its own to the log:
            # the log shows it escaped, and names no refused value as taken.
            ("putty host with a line end", {"putty": dict(putty, host="10.9.8.7\n" + FORGED)},
             "Rejected Putty host from the launch argument: not a host name or address", 4),
            ("putty port with a line end", {"putty": dict(putty, port="22\r\n" + FORGED)},
             "Rejected Putty port from the launch argument: not a number from 1 to 65535", 4),
            ("putty protocol with a line end", {"putty": dict(putty, protocol="ssh\n" + FORGED)},
             "Putty could not be started: unknown protocol ssh\\x0a[1]-[ 0 m ] info: ", 4),
            ("key file with a line end", {"viewerName": "Lumikon", "remoteHost": "10.9.8.7",
                                          "sshKeyFileName": "../x\n" + FORGED},
             "Rejected file name from the launch argument: ../x\\x0a" + FORGED, 2),
            # An escape sequence would reach a terminal that shows the log.
            ("key file with an escape sequence", {"viewerName": "Lumikon", "remoteHost": "10.9.8.7",
                                                  "sshKeyFileName": "../x\x1b[31m\x9b"},
             "Rejected file name from the launch argument: ../x\\x1b[31m\\x9b", 2),
        )
        for name, launch, line, expected_code in rows:
            with self.subTest(name):
                self.work = tempfile.mkdtemp(dir=self.tmp.name)
                code, log = self.run_viewer(dict(launch, web=self.web("/vokt/exit-hostile")))
                self.assertEqual(code, expected_code, log)
                self.assertIn("ERROR: " + line, log)
                for record in self.log().split("\n")[:-1]:
                    self.assertRegex(record, RECORD, "a line the viewer did not write")
                    self.assertNotRegex(record, TAKEN)
                    self.assertNotRegex(record, "[\x00-\x1f\x7f-\x9f]", "a raw control character")
                for program in (self.putty, self.tvn, legacy):
                    self.assertFalse(os.path.exists(program + ".record"), program)
                self.assertFalse(os.path.exists(marker))
        self.assertEqual(self.portal_requests("/vokt/exit-hostile"), [])


if __name__ == "__main__":
    unittest.main()
