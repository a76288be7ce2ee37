"""KVM redirection end to end against the simulator: show, enable and disable
read back from the access point; startoskvm runs the start sequence and hands
the session to the viewer found through the registry file (a recording
stand-in that writes its arguments and exits with a chosen code); JSON start
answers the viewer's details; a refused consent (the simulator's AMF access
point asks its user) leaves the access point disabled for the next start."""
import json
import os
import signal
import subprocess
import tempfile
import time
import unittest

from dashsim_run import login_json, login_options, simulator
from test_relay_certs import Installation, write
from test_round_trips import SimulatorLog
from vantrel_run import default_signals, interrupt, run

# Writes its arguments, one a line, and exits with KVM_VIEWER_EXIT; with
# KVM_VIEWER_SLEEP it writes its pid and stays that long instead. The check
# run a start asks first (-check) it passes at once, writing nothing; with
# KVM_CHECK_SLEEP it writes its pid to the record's .check and stays instead.
STAND_IN = """#!/bin/sh
if [ "$1" = -check ]; then
  [ -z "$KVM_CHECK_SLEEP" ] && exit 0
  echo $$ > "$KVM_VIEWER_RECORD.check"
  exec sleep "$KVM_CHECK_SLEEP"
fi
printf '%s\\n' "$@" > "$KVM_VIEWER_RECORD"
if [ -n "$KVM_VIEWER_SLEEP" ]; then
  echo $$ > "$KVM_VIEWER_RECORD.pid"
  exec sleep "$KVM_VIEWER_SLEEP"
fi
exit ${KVM_VIEWER_EXIT:-0}
"""


class KVMRedirectionTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.install = Installation(os.path.join(cls.tmp.name, "install"))
        cls.viewer = os.path.join(cls.tmp.name, "viewer")
        os.makedirs(os.path.join(cls.viewer, "bin"))
        for folder in (os.path.join(cls.viewer, "bin"), cls.viewer):
            os.chmod(write(os.path.join(folder, "Lumikon"), STAND_IN), 0o755)
        # The same installation without a viewer.
        with open(cls.install.registry) as f:
            cls.viewerless_registry = write(os.path.join(cls.tmp.name, "viewerless.reg"), f.read())
        # No final separator after the installation path: "bin" is joined as a folder.
        with open(cls.install.registry, "a") as f:
            f.write("\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvex\\KVM Viewer]\n\"InstallationPath\"=\"%s\"\n" % cls.viewer)
        cls.key = write(os.path.join(cls.install.root, "certs", "KVMSSHKey"), "stand-in key\n")
        os.chmod(cls.key, 0o600)
        cls.record = os.path.join(cls.tmp.name, "args")
        # What the viewer needs here, checked before the start: a display
        # (the stand-in draws nothing: a platform that needs no display server) and a known-hosts file of its user's.
        home = os.path.join(cls.tmp.name, "home")
        os.makedirs(os.path.join(home, ".ssh"))
        write(os.path.join(home, ".ssh", "known_hosts"), "127.0.0.1 ssh-ed25519 AAAAC3NzaC1lZDI1NTE5\n")
        # The installation's run passes the test's environment on to vantrel and the viewer.
        os.environ.update(KVM_VIEWER_RECORD=cls.record, KVM_VIEWER_EXIT="0", Lumikon_64=cls.viewer, HOME=home,
                          QT_QPA_PLATFORM="offscreen")
        # The AMF access point asks its user, who refuses.
        cls.log = SimulatorLog(os.path.join(cls.tmp.name, "sim.log"))
        cls.context = simulator("--job-polls", "1", "--kvm-consent", "KVMRedirection2=rejected", "--log", cls.log.path)
        cls.port = cls.context.__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.context.__exit__(None, None, None)
        cls.tmp.cleanup()

    def setUp(self):
        if os.path.exists(self.record):
            os.remove(self.record)

    def vantrel(self, *args, code=0):
        os.environ["KVM_VIEWER_EXIT"] = str(code)
        return self.install.run(*login_options(self.port), *args)

    def json_request(self, target, words):
        os.environ["KVM_VIEWER_EXIT"] = "0"
        result = self.install.run_json({**login_json(self.port), "t": target, "Commands": words})
        return result, json.loads(result.stdout)

    def shown(self, instance=0):
        result = self.vantrel("-t", "kvmredirection[%d]" % instance, "show")
        rows = (line.split(": ", 1) for line in result.stdout.splitlines() if ": " in line)
        return {label.strip(): value for label, value in rows}

    def viewer_arguments(self):
        with open(self.record) as f:
            return f.read().splitlines()

    def test_show_enable_and_disable_read_back(self):
        shown = self.shown()
        self.assertEqual(shown["KVM Protocol"], "VNC-RFB-DWB")
        self.assertEqual(shown["Enabled State"], "Disabled")
        self.assertEqual(shown["Operating Status"], "Consent is not applicable")
        for word, message, state in (("enable", "KVM SAP Enabled Successfully", "Enabled"),
                                     ("disable", "KVM SAP disabled successfully", "Disabled")):
            result = self.vantrel("-t", "kvmredirection[0]", word)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            self.assertIn(message, result.stdout)
            if state == "Enabled":
                self.assertEqual(self.shown()["Enabled State"], state)

        result, answer = self.json_request("kvmredirection[0]", ["show"])
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertEqual((answer["KVMProtocol"], answer["InstanceNumber"], answer["EnabledState"]),
                         ("VNC-RFB-DWB", 0, "Disabled"))
        self.assertEqual(answer["SupportedKVMModes"], ["BootToBios", "OnDemandKVM", "WinREKVM"])

    def test_show_shortcut_lists_every_access_point_and_ignores_further_path_words(self):
        names = ["KVMRedirection0", "KVMRedirection1", "KVMRedirection2", "KVMRedirection3"]
        # [*] shows each access point under its own number, in any letter case of the word.
        for word in ("show", "SHOW"):
            with self.subTest(word=word):
                result = self.vantrel("-t", "kvmredirection[*]", word)
                self.assertEqual(result.returncode, 0, result.stderr)
                headings = [line for line in result.stdout.splitlines() if line.startswith("KVM Redirection Instance")]
                self.assertEqual(headings, ["KVM Redirection Instance %d" % n for n in range(len(names))])
                self.assertEqual([line.split(": ", 1)[1] for line in result.stdout.splitlines()
                                  if line.startswith("Name ")], names)
        result = self.install.run_json({**login_json(self.port), "t": "kvmredirection[*]", "Commands": ["show"]})
        self.assertEqual(result.returncode, 0, result.stderr)
        decoder, text, documents = json.JSONDecoder(), result.stdout.strip(), []
        while text:
            document, end = decoder.raw_decode(text)
            documents.append(document)
            text = text[end:].strip()
        self.assertEqual([(d["InstanceNumber"], d["Name"]) for d in documents], list(enumerate(names)),
                         "one document a record, no collection")
        # The path words after the access point are not looked at.
        for target, name in (("kvmredirection[0]/bios[0]", names[0]), ("kvmredirection[1]/sensor", names[1]),
                             ("kvmredirection[2]/nosuchtarget[3]", names[2])):
            with self.subTest(target=target):
                result = self.vantrel("-t", target, "show")
                self.assertEqual((result.returncode, result.stderr), (0, ""))
                self.assertIn("\nName                        : %s\n" % name, result.stdout)
        result = self.vantrel("-t", "kvmredirection[4]", "show")
        self.assertEqual((result.returncode, result.stderr),
                         (255, "No matching instance found in 'kvmredirection[4]'\n"))

    def test_startoskvm_starts_the_viewer_with_the_key_and_the_host(self):
        result = self.vantrel("-t", "kvmredirection[0]", "startoskvm")
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        # The steps on one stream, a line each.
        self.assertIn("[1/3] Enabling KVM SAP .... done\n[2/3] Initializing OS KVM .done\n"
                      "[3/3] Ready to launch KVM Viewer ...\n", result.stderr)
        self.assertNotIn("/3]", result.stdout)
        self.assertIn("KVM startoskvm command successful", result.stdout)
        self.assertEqual(self.viewer_arguments(), ["-i", self.key, "-u", "kvm", "-h", "127.0.0.1"])

        # Enabled now: "connect" reaches the access point without the
        # sequence, and a viewer that crashes is a failed session.
        crashed = self.vantrel("-t", "kvmredirection[0]", "connect", code=139)
        self.assertNotEqual(crashed.returncode, 0)
        self.assertIn("KVM connect command failed", crashed.stdout)
        self.vantrel("-t", "kvmredirection[0]", "disable")

    def test_a_start_reads_the_kind_of_its_access_point_once(self):
        # The kind (the access point, its service's record and its protocol) is read once for the choice of the
        # viewer and the start's steps alike: connect reads nothing else; startoskvm reads the record again only for
        # its state check, and the protocol not at all for polls that do not say it.
        kind = [("Enumerate", "CIM_KVMRedirectionSAP"), ("Enumerate", "CIM_RedirectionService"), ("Enumerate", "*"),
                ("Get", "CIM_KVMRedirectionSAP")]
        for words, json_mode, records in ((["connect"], False, 1), (["connect"], True, 1), (["startoskvm"], False, 2)):
            with self.subTest(words=words, json=json_mode):
                self.log.new_exchanges()
                if json_mode:
                    result, _answer = self.json_request("kvmredirection[0]", words)
                else:
                    result = self.vantrel("-t", "kvmredirection[0]", *words)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                sent = [pair for pair in self.log.new_exchanges() if pair[1] != "CIM_ElementConformsToProfile"]
                if words == ["connect"]:
                    # The target's access point, then its kind.
                    self.assertEqual(sent, [("Enumerate", "CIM_KVMRedirectionSAP")] + kind)
                self.assertEqual(sent.count(("Enumerate", "CIM_RedirectionService")), records, sent)
                self.assertEqual(sent.count(("Get", "CIM_KVMRedirectionSAP")), 1, "the protocol, for the kind")
        self.vantrel("-t", "kvmredirection[0]", "disable")

    def test_a_start_without_a_viewer_session_leaves_the_access_point_disabled(self):
        # Each row: what keeps the viewer's session from running.
        rows = [
            dict(name="no viewer installed", registry=self.viewerless_registry, code=0, message="Viewer not found!"),
            dict(name="viewer finds no key", code=2, message="KVM SSHkey not found in the path provided"),
            dict(name="viewer finds no display", code=1,
                 message="Error: The KVM viewer found no display to show its window on"),
            dict(name="viewer cannot connect", code=4, message="Error: The KVM viewer could not connect to 127.0.0.1"),
        ]
        for row in rows:
            with self.subTest(row["name"]):
                os.environ["KVM_VIEWER_EXIT"] = str(row["code"])
                result = run(*login_options(self.port), "-t", "kvmredirection[0]", "startoskvm",
                             binary=self.install.binary,
                             env={"VANTREL_REGISTRY_FILE": row.get("registry", self.install.registry)})
                self.assertEqual(result.returncode, 255, result.stdout + result.stderr)
                self.assertIn(row["message"], result.stdout + result.stderr)
                self.assertIn("KVM startoskvm command failed", result.stdout)
                self.assertEqual(self.shown()["Enabled State"], "Disabled")
        # So the next start is not refused.
        started = self.vantrel("-t", "kvmredirection[0]", "startoskvm")
        self.assertEqual(started.returncode, 0, started.stdout + started.stderr)
        self.vantrel("-t", "kvmredirection[0]", "disable")

    def interrupted_start(self, pid_file, sig, group, **env):
        """startoskvm given `sig` once `pid_file` is written: to vantrel, or
        (`group`) to its whole process group as the terminal's Ctrl+C is,
        which ends the viewer too. (output, error output)."""
        if os.path.exists(pid_file):
            os.remove(pid_file)
        process = subprocess.Popen(
            [self.install.binary, *login_options(self.port), "-t", "kvmredirection[0]", "startoskvm"],
            cwd=os.path.dirname(self.install.binary), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
            stderr=subprocess.PIPE, text=True, preexec_fn=default_signals, start_new_session=True,
            env={**os.environ, "VANTREL_REGISTRY_FILE": self.install.registry, **env})
        try:
            deadline = time.monotonic() + 60
            while not os.path.exists(pid_file) and time.monotonic() < deadline and process.poll() is None:
                time.sleep(0.1)
            self.assertTrue(os.path.exists(pid_file), "the viewer did not start")
            if not env.get("KVM_CHECK_SLEEP"):
                self.assertEqual(self.shown()["Enabled State"], "Enabled")
            interrupt(process, sig, group)
            out, err = process.communicate(timeout=30)
        finally:
            if process.poll() is None:
                process.kill()
                process.communicate()
        # Ended by the signal, as an interrupted command is, and not said to
        # have failed for the viewer's end.
        self.assertEqual(process.returncode, -sig, out + err)
        self.assertNotIn("failed", out)
        self.assertEqual(err.count("Error"), 0, err)
        return out, err

    def test_an_interruption_during_the_viewer_check_run_ends_it_and_changes_nothing(self):
        # Ctrl+C reaches the check run too; a closed terminal's hang-up may
        # reach vantrel alone, which then ends the check run itself.
        for sig, group in ((signal.SIGINT, True), (signal.SIGHUP, False)):
            with self.subTest(signal.Signals(sig).name, group=group):
                self.log.new_exchanges()
                self.interrupted_start(self.record + ".check", sig, group, KVM_CHECK_SLEEP="120")
                sent = [action for action, _resource in self.log.new_exchanges()]
                self.assertNotIn("RequestStateChange", sent, "nothing is changed before the check run's verdict")
                with open(self.record + ".check") as f:
                    check = int(f.read())
                with self.assertRaises(ProcessLookupError, msg="the check run is ended with the command"):
                    os.kill(check, 0)
                self.assertEqual(self.shown()["Enabled State"], "Disabled")

    def test_an_interrupted_session_ends_the_viewer_and_leaves_the_access_point_disabled(self):
        for sig, group in ((signal.SIGINT, False), (signal.SIGTERM, False), (signal.SIGHUP, False),
                           (signal.SIGINT, True)):
            with self.subTest(signal.Signals(sig).name, group=group):
                pid_file = self.record + ".pid"
                self.interrupted_start(pid_file, sig, group, KVM_VIEWER_SLEEP="120")
                with open(pid_file) as f:
                    viewer = int(f.read())
                with self.assertRaises(ProcessLookupError, msg="the viewer is ended with the command"):
                    os.kill(viewer, 0)
                self.assertEqual(self.shown()["Enabled State"], "Disabled")

    def test_json_start_answers_the_viewer_details_and_starts_it(self):
        result, answer = self.json_request("kvmredirection[0]", ["startoskvm"])
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertEqual(answer, {"Members": [{"ExecutableName": "Lumikon", "HostName": "127.0.0.1", "Port": "22",
                                               "isSuccessful": "true"}]})
        self.assertEqual(self.viewer_arguments(), ["-h", "127.0.0.1", "-u", "kvm", "-i", self.key])
        self.vantrel("-t", "kvmredirection[0]", "disable")

        os.remove(self.record)
        result, answer = self.json_request("kvmredirection[1]", ["startoskvm"])
        self.assertEqual(answer["ErrorMessage"], "KVM Redirection startoskvm failed")
        self.assertFalse(os.path.exists(self.record))

    def test_a_failed_json_start_carries_the_reason_text_mode_prints(self):
        # Each start fails in its own way; the reason lines text mode prints
        # ("Error: ..." on standard error) are in the JSON answer too.
        cases = [
            ("enabled before", 0, True),
            ("no KVM of its kind", 1, False),
            ("consent refused", 2, False),
        ]
        for name, instance, enable_first in cases:
            with self.subTest(name):
                answers = []
                for form in ("text", "json"):
                    if enable_first:
                        self.vantrel("-t", "kvmredirection[%d]" % instance, "enable")
                    if form == "text":
                        text = self.vantrel("-t", "kvmredirection[%d]" % instance, "startoskvm")
                    else:
                        result, answer = self.json_request("kvmredirection[%d]" % instance, ["startoskvm"])
                    self.vantrel("-t", "kvmredirection[%d]" % instance, "disable")
                self.assertNotEqual(text.returncode, 0)
                self.assertEqual(result.returncode, 255, result.stdout)
                # Standard error holds the steps' progress ("[1/3] ...") and the reasons.
                reasons = [line for line in text.stderr.splitlines() if line.strip() and not line.startswith("[")]
                self.assertTrue(reasons, text.stderr)
                said = answer["ErrorMessage"] + "\n" + answer["VerboseMessage"]
                for line in reasons:
                    if line != "KVM Redirection failed":
                        self.assertIn(line.removeprefix("Error: "), said, answer)
                self.assertFalse(os.path.exists(self.record))

    def test_refused_consent_fails_and_disables_again(self):
        result = self.vantrel("-t", "kvmredirection[2]", "startoskvm")
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("KVM Redirection failed. User consent rejection by user", result.stderr)
        self.assertFalse(os.path.exists(self.record))
        self.assertEqual(self.shown(2)["Enabled State"], "Disabled")


if __name__ == "__main__":
    unittest.main()
