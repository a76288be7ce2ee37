"""Replies cut in the middle and connections the system closes: a request that went out is never sent again (a
method would run twice, a success would turn into a failure), the cut is reported with its reason and exit 255,
and a kept-alive connection the system closed while idle is replaced before the next request is written."""
import json
import os
import re
import shutil
import subprocess
import tempfile
import unittest

from dashsim_run import login_json, login_options, simulator, switch_faults
from shares import share
from vantrel_run import run

COMMANDS = {
    "power change": ["-t", "computersystem[0]", "power", "restart"],
    "account creation": ["-t", "computersystem[0]", "user", "add", "tester1", "Tester1pass"],
    "read": ["-t", "computersystem[0]", "show"],
}
# (authentication, TLS): TLS only where the openssl command can make the simulator's certificate.
MODES = [("none", False), ("digest", False)] + ([("digest", True)] if shutil.which("openssl") else [])


def exchanges(log_path, start=0):
    """The simulator's log (from byte `start` on) as one record per request: its number, the client's address and
    port, its MessageID, its action, and the status of the reply the simulator sent (or began to send)."""
    with open(log_path, "rb") as f:
        f.seek(start)
        text = f.read().decode("utf-8", errors="replace")
    records = []
    for block in re.split(r"(?m)^=== request ", text)[1:]:
        first, _, rest = block.partition("\n")
        if " POST /dashsim/" in rest.partition("\n")[0]:
            continue
        number, _, peer = first.split(" ", 2)
        request, _, reply = rest.partition("\n=== reply %s\n" % number)
        message = re.search(r"<wsa:MessageID[^>]*>([^<]*)<", request)
        action = re.search(r"<wsa:Action[^>]*>([^<]*)<", request)
        records.append({"number": int(number), "peer": peer, "message": message.group(1) if message else None,
                        "action": action.group(1).rsplit("/", 1)[1] if action else None,
                        "status": int(reply.split()[1])})
    return records


class CutRepliesTest(unittest.TestCase):
    SHARES = 3

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)
        self.cert, self.key = os.path.join(self.tmp.name, "self.pem"), os.path.join(self.tmp.name, "self.key")

    def run_against(self, mode, words, *switches):
        """Runs the words against a simulator of its own; the result and the simulator's requests."""
        auth, tls = mode
        log = os.path.join(self.tmp.name, "sim%d.log" % len(os.listdir(self.tmp.name)))
        if tls and not os.path.exists(self.cert):
            subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256",
                            "-nodes", "-keyout", self.key, "-out", self.cert, "-subj", "/CN=dashsim", "-days", "2",
                            "-addext", "subjectAltName=IP:127.0.0.1"], check=True, capture_output=True)
        served = ["--tls", "--cert", self.cert, "--key", self.key] if tls else []
        with simulator("--auth", auth, "--log", log, *served, *switches) as port:
            login = login_options(port)
            if tls:
                login[login.index("http")] = "https"
                login += ["-cacert", self.cert]
            result = run(*login, *words)
        return result, exchanges(log)

    def assertNoRequestSentAgain(self, records, cut=None):
        """Every MessageID goes out once, but for the answer to a whole 401 (the protocol's second round)."""
        by_message = {}
        for record in records:
            by_message.setdefault(record["message"], []).append(record)
        for message, sent in by_message.items():
            for earlier in sent[:-1]:
                self.assertEqual(earlier["status"], 401, "%s sent again after reply %d" % (message, earlier["number"]))
                self.assertNotEqual(earlier["number"], cut, "%s sent again after its cut reply" % message)
        self.assertLessEqual([r["action"] for r in records].count("RequestPowerStateChange"), 1)

    def test_a_cut_reply_is_reported_and_its_request_not_sent_again(self):
        for mode in share(MODES):
            for name, words in COMMANDS.items():
                whole, records = self.run_against(mode, words)
                self.assertEqual(whole.returncode, 0, whole.stdout + whole.stderr)
                for drop_after in range(len(records)):
                    with self.subTest(mode=mode, command=name, drop_after=drop_after):
                        result, cut = self.run_against(mode, words, "--drop-after", str(drop_after))
                        shown = result.stdout + result.stderr
                        self.assertEqual(result.returncode, 255, shown)
                        # Cut while connecting or later, the command's own message is followed by the reason.
                        self.assertRegex(shown, r"(?m)^Reason: Read failed \(timeout or connection lost\)$")
                        self.assertNotIn("successfully", shown.lower())
                        self.assertGreaterEqual(len(cut), drop_after + 1)
                        self.assertNoRequestSentAgain(cut, cut=drop_after + 1)

    def test_a_connection_closed_while_idle_is_replaced_before_the_next_request(self):
        words = COMMANDS["power change"]
        for mode in share(MODES):
            whole, records = self.run_against(mode, words)
            self.assertEqual(whole.returncode, 0, whole.stdout + whole.stderr)
            self.assertEqual(len({r["peer"] for r in records}), 1, "one kept-alive connection without the switch")
            for close_after in range(1, len(records)):
                with self.subTest(mode=mode, close_after=close_after):
                    result, seen = self.run_against(mode, words, "--close-after", str(close_after))
                    self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                    self.assertEqual(result.stdout, whole.stdout)
                    self.assertEqual(len(seen), len(records))
                    self.assertNotEqual(seen[close_after - 1]["peer"], seen[close_after]["peer"])
                    self.assertNoRequestSentAgain(seen)


# Commands that read more than their own instance, each read with a second way: a Get for each instance of a class
# whose enumeration gave no list, the interop namespace for sensors, a walk from each instance where a table of an
# association cannot be read. That way is taken only after a whole fault; a cut, lost or timed-out reply ends them.
SECOND_WAYS = {
    "sensor reading": ["-t", "sensor[0]", "reading"],
    "sensor show": ["-t", "sensor[0]", "show"],
    "fan show": ["-t", "fan[0]", "show"],
    "account show": ["-t", "computersystem[0]/user[1]", "show"],
    "subscription show": ["-t", "indicationsubscription[0]", "show"],
    "boot configuration show": ["-t", "bootconfig[0]", "show"],
    "USB redirection show": ["-t", "usbredirection[0]", "show"],
    "enumerate sensor": ["enumerate", "sensor"],
    "enumerate fan": ["enumerate", "fan"],
    "enumerate kvmredirection": ["enumerate", "kvmredirection"],
}
CUT = "Read failed (timeout or connection lost)"


class SharedCutSimulator:
    """One simulator without authentication for a test class, its cut switched per run, its log read per run."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.log = os.path.join(cls.tmp.name, "sim.log")
        cls.context = simulator("--auth", "none", "--log", cls.log)
        cls.port = cls.context.__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.context.__exit__(None, None, None)
        cls.tmp.cleanup()

    def switch(self, switches):
        switch_faults(self.port, switches)

    def run_words(self, words, as_json, *options, **switches):
        """Runs the words in text or as a JSON request with the simulator's switches; the result, all it wrote,
        and the requests the simulator saw."""
        self.switch(switches)
        start = os.path.getsize(self.log) if os.path.exists(self.log) else 0
        if as_json:
            request = {**login_json(self.port), "Commands": [w for w in words if w != "-t"]}
            if "-t" in words:
                request["Commands"] = words[2:]
                request["t"] = words[1]
            path = os.path.join(self.tmp.name, "in.json")
            with open(path, "w") as f:
                json.dump(request, f)
            result = run(*options, "-ji", path)
        else:
            result = run(*login_options(self.port), *options, *words)
        return result, result.stdout + result.stderr, exchanges(self.log, start)

    def assertCutEndsTheCommand(self, words, cuts=None, **switches):
        """A cut at each exchange of a clean run (or those in `cuts`, or those `cuts` picks from the clean run's
        requests), text and JSON, the other switches on throughout: exit 255 with the reason, and no request after
        the cut one (nothing stands in for it, nothing is sent again)."""
        whole, shown, records = self.run_words(words, False, **switches)
        self.assertEqual(whole.returncode, 0, shown)
        cuts = cuts(records) if callable(cuts) else cuts
        for drop_after in [n for n in (cuts if cuts is not None else range(len(records))) if n < len(records)]:
            for as_json in (False, True):
                with self.subTest(words=words, drop_after=drop_after, json=as_json):
                    result, shown, cut = self.run_words(words, as_json, **switches, **{"drop-after": drop_after})
                    self.assertEqual(result.returncode, 255, shown)
                    self.assertIn(CUT, shown)
                    self.assertNotIn("successfully", shown.lower())
                    self.assertEqual(len(cut), drop_after + 1, "requests after the cut reply")
                    CutRepliesTest.assertNoRequestSentAgain(self, cut)


class CutTargetReadsTest(SharedCutSimulator, unittest.TestCase):
    def test_a_cut_reply_ends_a_target_command_whose_read_has_a_second_way(self):
        for name, words in SECOND_WAYS.items():
            if "-t" in words:
                self.assertCutEndsTheCommand(words)


class CutListingReadsTest(SharedCutSimulator, unittest.TestCase):
    def test_a_cut_reply_ends_a_listing_whose_read_has_a_second_way(self):
        for name, words in SECOND_WAYS.items():
            if "-t" not in words:
                self.assertCutEndsTheCommand(words)


class SecondReadsAfterLostRepliesTest(SharedCutSimulator, unittest.TestCase):
    def test_the_sensor_is_read_once_for_its_reading(self):
        result, shown, records = self.run_words(SECOND_WAYS["sensor reading"], False)
        self.assertEqual(result.returncode, 0, shown)
        self.assertEqual([r["action"] for r in records].count("Get"), 1, records)

    def test_a_timed_out_enumeration_ends_the_command(self):
        for cls, words in (("CIM_Role", SECOND_WAYS["account show"]),
                           ("CIM_NumericSensor", SECOND_WAYS["enumerate sensor"]),
                           ("CIM_RemoteServiceAccessPoint", SECOND_WAYS["USB redirection show"])):
            with self.subTest(cls=cls):
                result, shown, records = self.run_words(words, False, "-T", "2",
                                                        misreply=[cls + "/Enumerate=late"])
                self.assertEqual(result.returncode, 255, shown)
                self.assertIn("Reason: ", shown)
                late = [r for r in records if r["action"] == "Enumerate"][-1]
                self.assertEqual(records[-1], late, "requests after the late reply")
                CutRepliesTest.assertNoRequestSentAgain(self, records)


def after_refused_filter(records):
    """The exchanges after the first refused request: those of the answer the client computes itself."""
    refused = next(i for i, r in enumerate(records) if r["status"] != 200)
    return range(refused + 1, len(records))


class CutAssociationFallbackTest(SharedCutSimulator, unittest.TestCase):
    def test_a_cut_reply_ends_an_association_computed_on_the_client(self):
        # The system refuses the capabilities association's filter but lists its classes: the client reads the
        # association from them, and a reply cut there fails the read, never drops the row.
        self.assertCutEndsTheCommand(["-t", "computersystem[0]", "show"], cuts=after_refused_filter, **{
            "fault-on": ["CIM_ElementCapabilities/AssociationFilter=wsen:FilterDialectRequestedUnavailable"]})

    def test_a_cut_listing_is_no_empty_one(self):
        # The subscriptions listed before the choice: their lost listing is not "no subscriptions".
        result, shown, records = self.run_words(["indication", "unsubscribe"], False, **{"drop-after": 1})
        self.assertEqual(result.returncode, 255, shown)
        self.assertIn(CUT, shown)
        self.assertEqual(len(records), 2, "requests after the cut reply")


class CutWhileConnectingTest(SharedCutSimulator, unittest.TestCase):
    def test_a_reply_cut_or_late_while_connecting_gives_its_reason_as_any_cut(self):
        # The first exchange is the connection's probe of the profiles' namespaces.
        words = ["-t", "computersystem[0]", "show"]
        runs = [(False, ("-T", "2"), {"misreply": ["CIM_ElementConformsToProfile/Enumerate=late"]}),
                (False, (), {"drop-after": 0}), (True, (), {"drop-after": 0})]
        for as_json, options, switches in runs:
            with self.subTest(switches=switches, json=as_json):
                result, shown, records = self.run_words(words, as_json, *options, **switches)
                self.assertEqual(result.returncode, 255, shown)
                self.assertLessEqual(len(records), 1, "requests after the cut reply")
                if as_json:
                    self.assertIn(CUT, json.loads(result.stdout)["VerboseMessage"])
                else:
                    lines = [line for line in result.stderr.splitlines() if line]
                    self.assertEqual(len(lines), 2, lines)
                    self.assertTrue(lines[0].startswith("Error: "), lines)
                    self.assertEqual(lines[1], "Reason: " + CUT)


class PowerReadFailureTest(SharedCutSimulator, unittest.TestCase):
    """A power change whose service or capabilities could not be read says that read's reason, once (one JSON
    document), and sends no change: "not supported" is only for a system that says it lacks them."""
    WORDS = {"restart": ["-t", "computersystem[0]", "power", "restart"],
             "cycle": ["-t", "computersystem[0]", "power", "cycle"]}

    def assertReadReasonOnce(self, words, reason, **switches):
        for as_json in (False, True):
            with self.subTest(words=words, json=as_json, **switches):
                result, shown, records = self.run_words(words, as_json, **switches)
                self.assertEqual(result.returncode, 255, shown)
                self.assertNotIn("not supported", shown.lower())
                self.assertNotIn("RequestPowerStateChange", [r["action"] for r in records])
                if as_json:
                    answer = json.loads(result.stdout)
                    self.assertEqual(answer["ErrorCode"], -1, answer)
                    self.assertIn(reason, answer["VerboseMessage"])
                else:
                    reasons = re.findall(r"(?m)^Reason: .*$", shown)
                    self.assertEqual(len(reasons), 1, shown)
                    self.assertTrue(reasons[0].startswith("Reason: " + reason), shown)

    def test_a_cut_read_before_the_change_is_its_reason(self):
        whole, shown, records = self.run_words(self.WORDS["restart"], False)
        self.assertEqual(whole.returncode, 0, shown)
        change = [r["action"] for r in records].index("RequestPowerStateChange")
        # The first two exchanges open the connection and the target; the reads of the change follow.
        for drop_after in range(2, change):
            self.assertReadReasonOnce(self.WORDS["restart"], CUT, **{"drop-after": drop_after})

    def test_a_fault_or_stall_of_the_power_reads_is_its_reason(self):
        cases = [
            ({"fault-on": ["CIM_ElementCapabilities/AssociationFilter"]},
             "wsman:InternalError (Fault injected for CIM_ElementCapabilities/AssociationFilter.)"),
            ({"fault-on": ["CIM_AssociatedPowerManagementService/AssociationFilter"]},
             "wsman:InternalError (Fault injected for CIM_AssociatedPowerManagementService/AssociationFilter.)"),
            ({"misreply": ["CIM_PowerManagementCapabilities/Enumerate=stall"]}, "wsen:"),
        ]
        for switches, reason in cases:
            for words in self.WORDS.values():
                self.assertReadReasonOnce(words, reason, **switches)

    def test_a_system_without_the_power_service_is_not_supported(self):
        result, shown, records = self.run_words(self.WORDS["restart"], False, **{
            "fault-on": ["CIM_AssociatedPowerManagementService/AssociationFilter=wsa:DestinationUnreachable"]})
        self.assertEqual(result.returncode, 255, shown)
        self.assertIn("Reason: Function not supported : Requested Power State", shown)
        self.assertNotIn("RequestPowerStateChange", [r["action"] for r in records])


class NotSupportedFromFailedReadsTest(SharedCutSimulator, unittest.TestCase):
    """Other answers of "not supported" decided from reads: when the read failed, its reason, once."""

    def test_windows_recovery_kvm_whose_modes_could_not_be_read(self):
        words = ["-t", "kvmredirection[0]", "enablewinrekvm"]
        for as_json in (False, True):
            with self.subTest(json=as_json):
                result, shown, _ = self.run_words(words, as_json, **{"fault-on": ["Vorn_KVMCapabilities/Enumerate"]})
                self.assertEqual(result.returncode, 255, shown)
                self.assertNotIn("not supported", shown)
                if as_json:
                    self.assertIn("Fault injected for Vorn_KVMCapabilities/Enumerate.",
                                  json.loads(result.stdout)["VerboseMessage"])
                else:
                    self.assertEqual(shown.count("Reason: "), 1, shown)

    def test_power_capabilities_listing_whose_read_failed(self):
        for switch, failed in (("CIM_ElementCapabilities/AssociationFilter", True),
                               ("CIM_AssociatedPowerManagementService/AssociationFilter=wsa:DestinationUnreachable",
                                False)):
            with self.subTest(switch=switch):
                self.switch({"fault-on": [switch]})
                result = run(*login_options(self.port), "capabilities", stdin="1\nN\n")
                self.assertEqual(result.returncode, 255 if failed else 0, result.stdout + result.stderr)
                # The desktop's own block (the management controller has no power service).
                desktop = result.stdout.split("Computer system : Office desktop 01")[1].split("Computer system")[0]
                self.assertEqual("No Methods Supported" in desktop, not failed, result.stdout)
                if failed:
                    self.assertIn("Reason: wsman:InternalError (Fault injected for " + switch + ".)", result.stderr)


FAULT = "wsman:InternalError (Fault injected for %s.)"
READS = {"Get", "Enumerate", "Pull", "Release", None}


class DecidedFromFailedReadsTest(SharedCutSimulator, unittest.TestCase):
    """A change, or its refusal, decided from reads one of which failed: that read's reason, once (one JSON
    document), exit 255, and no change sent (a role's privileges or an account's roles sent without those that could
    not be read would lose them)."""
    # (words, switch, the reason given)
    CASES = [
        (["-t", "role[1]", "addpermission", "write,*"],
         {"fault-on": ["CIM_MemberOfCollection/AssociationFilter"]}, FAULT % "CIM_MemberOfCollection/AssociationFilter"),
        (["-t", "role[2]", "setpermission", "read,*"],
         {"fault-on": ["CIM_Privilege/Enumerate"]}, FAULT % "CIM_Privilege/Enumerate"),
        (["-t", "role[1]", "removepermission", "read,*"],
         {"fault-on": ["CIM_Privilege/AssociationFilter"]}, FAULT % "CIM_Privilege/AssociationFilter"),
        (["-t", "user[1]", "assignroles", "ReadOnly"],
         {"fault-on": ["CIM_Role/AssociationFilter"]}, FAULT % "CIM_Role/AssociationFilter"),
        (["-t", "user[1]", "assignroles", "ReadOnly"],
         {"fault-on": ["CIM_Identity/AssociationFilter"]}, FAULT % "CIM_Identity/AssociationFilter"),
        (["-t", "user[1]", "assignroles", "ReadOnly"],
         {"fault-on": ["CIM_RoleBasedAuthorizationService/Enumerate"]},
         FAULT % "CIM_RoleBasedAuthorizationService/Enumerate"),
        (["-t", "user[1]", "enable"],
         {"fault-on": ["CIM_ElementCapabilities/AssociationFilter"]}, FAULT % "CIM_ElementCapabilities/AssociationFilter"),
        (["-t", "kvmredirection[0]", "disable"],
         {"fault-on": ["CIM_ElementCapabilities/AssociationFilter"]}, FAULT % "CIM_ElementCapabilities/AssociationFilter"),
        (["-t", "mediaredirection[0]", "enable"],
         {"fault-on": ["CIM_ElementCapabilities/AssociationFilter"]}, FAULT % "CIM_ElementCapabilities/AssociationFilter"),
        (["-t", "bootconfig[0]", "setdefault"],
         {"fault-on": ["CIM_BootService/Enumerate"]}, FAULT % "CIM_BootService/Enumerate"),
        (["-t", "bios[0]", "setattribute", "BootDelay", "11"],
         {"fault-on": ["CIM_BIOSAttribute/Enumerate"]}, FAULT % "CIM_BIOSAttribute/Enumerate"),
        (["-t", "software[1]", "install", "http://127.0.0.1/fw.bin"],
         {"fault-on": ["CIM_ServiceAffectsElement/AssociationFilter"]},
         FAULT % "CIM_ServiceAffectsElement/AssociationFilter"),
        (["-t", "sensor[0]", "setthreshold", "uc", "85"],
         {"fault-on": ["CIM_NumericSensor/Get"]}, FAULT % "CIM_NumericSensor/Get"),
        (["-t", "computersystem[0]", "bootconfig", "add", "1", "false", "true", "3", "0"],
         {"fault-on": ["CIM_ElementSettingData/AssociationFilter"]},
         FAULT % "CIM_ElementSettingData/AssociationFilter"),
        (["-t", "computersystem[0]", "opaquemanagementdata", "create", "notes", "64"],
         {"fault-on": ["CIM_Account/Enumerate"]}, FAULT % "CIM_Account/Enumerate"),
        (["-t", "kvmredirection[0]", "startoskvm"],
         {"fault-on": ["CIM_KVMRedirectionSAP/Get"]}, FAULT % "CIM_KVMRedirectionSAP/Get"),
        (["-t", "kvmredirection[0]", "startkvm"],
         {"fault-on": ["CIM_RedirectionService/Enumerate"]}, FAULT % "CIM_RedirectionService/Enumerate"),
        (["-t", "textredirection[0]", "start"],
         {"fault-on": ["CIM_ProtocolEndpoint/AssociationFilter"]}, FAULT % "CIM_ProtocolEndpoint/AssociationFilter"),
    ]

    def assertReasonOnceAndNothingChanged(self, words, switches, reason):
        for as_json in (False, True):
            with self.subTest(words=words, json=as_json, **switches):
                result, shown, records = self.run_words(words, as_json, **switches)
                self.assertEqual(result.returncode, 255, shown)
                self.assertNotIn("not supported", shown.lower())
                self.assertNotIn("successful", shown.lower())
                self.assertEqual([r["action"] for r in records if r["action"] not in READS], [], shown)
                if as_json:
                    answer = json.loads(result.stdout)
                    self.assertNotEqual(answer["ErrorCode"], 0, answer)
                    self.assertIn(reason, answer["VerboseMessage"])
                else:
                    self.assertEqual(re.findall(r"(?m)^Reason: .*$", shown), ["Reason: " + reason], shown)

    def test_a_failed_read_is_the_answer_and_no_change_follows(self):
        for words, switches, reason in self.CASES:
            self.assertReasonOnceAndNothingChanged(words, switches, reason)

    def test_software_that_could_not_be_listed_is_no_system_without_updatable_software(self):
        for switches in ({"fault-on": ["CIM_SoftwareIdentity/Enumerate"]}, {"drop-after": 2}):
            with self.subTest(**switches):
                result, shown, records = self.run_words(["softwareupdate", "start"], False, **switches)
                self.assertEqual(result.returncode, 255, shown)
                self.assertNotIn("No Software instances", shown)
                self.assertIn("Software Installation Services(s) Not Found", shown)
                self.assertEqual(len(re.findall(r"(?m)^Reason: .*$", shown)), 1, shown)
                self.assertNotIn("InstallFromURI", [r["action"] for r in records])

    def test_a_cut_read_before_the_change_gives_its_reason(self):
        # The third exchange reads what the change is decided from: the boot order, the Windows Recovery modes.
        for words in (["-t", "bootconfig[0]", "changebootorder", "2", "0"], ["-t", "kvmredirection[0]", "enablewinrekvm"],
                      ["-t", "kvmredirection[0]", "startwinrekvm"]):
            self.assertReasonOnceAndNothingChanged(words, {"drop-after": 2}, CUT)

    def test_a_cut_read_of_the_sensor_sends_no_threshold(self):
        words = ["-t", "sensor[0]", "setthreshold", "uc", "85"]
        _, shown, records = self.run_words(words, False)
        read = [r["action"] for r in records].index("Get")
        self.assertReasonOnceAndNothingChanged(words, {"drop-after": read}, CUT)


# enumerate all has some ninety exchanges: a cut at each, in shares that each run in well under a minute.
ALL_EXCHANGES = 96


class CutEnumerateAllTest(SharedCutSimulator, unittest.TestCase):
    SHARES = 8

    def test_a_cut_reply_ends_enumerate_all(self):
        self.assertCutEndsTheCommand(["enumerate", "all"], cuts=share(range(ALL_EXCHANGES)))


class CutEnumerateAllReasonTest(SharedCutSimulator, unittest.TestCase):
    def test_a_cut_listing_gives_its_reason_in_json(self):
        # The first exchanges after the connection's own: the listing ends with one document saying why.
        for drop_after in (1, 2):
            with self.subTest(drop_after=drop_after):
                result, shown, _ = self.run_words(["enumerate", "all"], True, **{"drop-after": drop_after})
                self.assertEqual(result.returncode, 255, shown)
                self.assertEqual(json.loads(result.stdout)["VerboseMessage"], CUT, shown)


if __name__ == "__main__":
    unittest.main()
