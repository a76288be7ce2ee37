"""The reads a record makes beyond its own instance (power data, capabilities, roles, privileges, owners, Wi-Fi
data, boot roles, numeric sensor data, processor capabilities, BIOS attributes, folder redirection, installation
services, subscription destinations, KVM modes, the sections of enumerate all), against one simulator whose faults are switched per case: a read that failed (a fault, a
truncated reply, a stalled enumeration) fails the command with its reason in text and JSON; a class or
association the system lacks leaves the record's "N/A" and exit 0."""
import json
import os
import tempfile
import unittest

from dashsim_run import login_json, login_options, simulator, switch_faults
from vantrel_run import run

# The association classes a stalled reply hits: each target's secondary reads, none of their own instances.
STALLED = ["CIM_AssociatedPowerManagementService", "CIM_ElementCapabilities", "CIM_MemberOfCollection",
           "CIM_PortImplementsEndpoint", "CIM_ConcreteComponent", "CIM_OpaqueManagementDataOwner"]

# name, switches, why (a text of the reason, or a tuple of texts one of which it holds), commands as
# (target, words).
FAILED = [
    ("power association faulted", {"fault-on": ["CIM_AssociatedPowerManagementService/Enumerate"]},
     "wsman:InternalError",
     [("computersystem[0]", ["show"]), ("computersystem[0]", ["power", "status"]),
      ("computersystem[0]", ["power", "supportedstates"])]),
    ("power association truncated", {"misreply": ["CIM_AssociatedPowerManagementService/*=truncated"]},
     "not well-formed",
     [("computersystem[0]", ["power", "supportedstates"]), ("computersystem[0]", ["power", "status"]),
      ("computersystem[0]", ["show"])]),
    ("memberships truncated", {"misreply": ["CIM_MemberOfCollection/*=truncated"]}, "not well-formed",
     [(None, ["enumerate", "role"]), ("role[0]", ["show"]), (None, ["enumerate", "user"]),
      ("user[0]", ["show"])]),
    ("memberships faulted", {"fault-on": ["CIM_MemberOfCollection/Enumerate"]}, "wsman:InternalError",
     [(None, ["enumerate", "user"]), ("user[0]", ["show"])]),
    ("privileges faulted", {"fault-on": ["CIM_Privilege/Enumerate"]}, "wsman:InternalError",
     [("role[0]", ["show"]), (None, ["enumerate", "role"]), ("role[0]", ["listpermission"])]),
    ("privileges refused", {"fault-on": ["CIM_Privilege/*=wsman:AccessDenied"]}, "wsman:AccessDenied",
     [("role[0]", ["listpermission"])]),
    # A show reads its destination, and a listing all of them, through one enumeration of their class.
    ("subscription destinations faulted", {"fault-on": ["CIM_ListenerDestinationWSManagement/*"]},
     "wsman:InternalError", [("indicationsubscription[0]", ["show"]), (None, ["enumerate", "indicationsubscription"])]),
    # The modes every access point shows, and the capabilities each has.
    ("KVM capabilities faulted", {"fault-on": ["Vorn_KVMCapabilities/Enumerate"]}, "wsman:InternalError",
     [("kvmredirection[*]", ["show"]), ("kvmredirection[0]", ["show"]), (None, ["enumerate", "kvmredirection"])]),
    ("KVM element capabilities faulted", {"fault-on": ["CIM_EnabledLogicalElementCapabilities/Enumerate"]},
     "wsman:InternalError", [("kvmredirection[*]", ["show"])]),
    # A stalled enumeration is stopped, or refused when its context is pulled again.
    ("associations stalled", {"misreply": [name + "/*=stall" for name in STALLED]},
     ("Enumeration stopped", "wsen:InvalidEnumerationContext"),
     [("computersystem[0]", ["show"]), ("user[0]", ["show"]), (None, ["enumerate", "asset"]),
      (None, ["enumerate", "networkport"]), (None, ["enumerate", "wifiport"])]),
    ("owners truncated", {"misreply": ["CIM_OpaqueManagementDataOwner/*=truncated"]}, "not well-formed",
     [(None, ["enumerate", "opaquemanagementdata"])]),
    # A listing reads the sensors' data through one enumeration and fetches each alone when that fails.
    ("sensor fetch faulted", {"fault-on": ["CIM_NumericSensor/Get", "CIM_NumericSensor/Enumerate"]},
     "wsman:InternalError",
     [("sensor[0]", ["show"]), ("sensor[0]", ["reading"]), (None, ["enumerate", "sensor"]), ("fan[0]", ["show"])]),
    ("processor capabilities faulted", {"fault-on": ["CIM_ProcessorCapabilities/Enumerate"]}, "wsman:InternalError",
     [("processor[0]", ["show"]), (None, ["enumerate", "processor"])]),
    ("BIOS attributes truncated", {"misreply": ["CIM_BIOSAttribute/*=truncated"]}, "not well-formed",
     [("bios[0]", ["show"])]),
    ("folder redirection faulted", {"fault-on": ["CIM_RemoteAccessAvailableToElement/Enumerate"]},
     "wsman:InternalError", [("usbredirection[0]", ["show"])]),
    ("installation services faulted", {"fault-on": ["CIM_ServiceAffectsElement/Enumerate"]}, "wsman:InternalError",
     [(None, ["enumerate", "upgradablesoftware"])]),
]

# Replies that cannot be used, each failing the reads of one class: switches, (target, words) the class's reads
# fail. A late reply needs the client's time-out short.
UNUSABLE = [(kind, {"misreply": ["CIM_Privilege/*=" + kind]}, ("role[0]", ["listpermission"]))
            for kind in ("truncated", "stall", "repeat", "empty", "doctype", "late")] + [
    (kind, {"misreply": ["CIM_ListenerDestinationWSManagement/*=" + kind]},
     ("indicationsubscription[0]", ["show"])) for kind in ("empty", "doctype", "late")]

# name, switches, commands as (target, words, text the standard output holds).
ABSENT = [
    ("no power association", {"fault-on": ["CIM_AssociatedPowerManagementService/Enumerate=wsa:DestinationUnreachable"]},
     [("computersystem[0]", ["power", "status"], "Power state   : N/A"), ("computersystem[0]", ["show"], ""),
      ("computersystem[0]", ["power", "supportedstates"], "Supported Power States              : N/A")]),
    ("no memberships", {"fault-on": ["CIM_MemberOfCollection/Enumerate=wsa:DestinationUnreachable"]},
     [(None, ["enumerate", "user"], ""), ("role[0]", ["show"], "")]),
    ("no owners", {"fault-on": ["CIM_OpaqueManagementDataOwner/Enumerate=wsa:DestinationUnreachable"]},
     [(None, ["enumerate", "opaquemanagementdata"], "")]),
    ("no boot roles", {"fault-on": ["CIM_ElementSettingData/Enumerate=wsa:DestinationUnreachable"]},
     [(None, ["enumerate", "bootconfig"], "Boot"), (None, ["enumerate", "all"], "Boot Config (")]),
    # A controller that refuses the association filter, and the capabilities association outside it too:
    # the capabilities it lists are still shown.
    ("no numeric sensor fetch", {"fault-on": ["CIM_NumericSensor/Get=wsa:DestinationUnreachable"]},
     [("sensor[0]", ["show"], "Sensor"), ("fan[0]", ["show"], "Fan")]),
    ("no processor capabilities", {"fault-on": ["CIM_ProcessorCapabilities/Enumerate=wsa:DestinationUnreachable"]},
     [("processor[0]", ["show"], "Processor")]),
    ("no folder redirection", {"fault-on": ["CIM_RemoteAccessAvailableToElement/Enumerate=wsa:DestinationUnreachable"]},
     [("usbredirection[0]", ["show"], "USB Redirection Instance 0")]),
    ("no privileges", {"fault-on": ["CIM_Privilege/Enumerate=wsa:DestinationUnreachable"]},
     [("role[0]", ["listpermission"], "")]),
    ("capabilities association refused",
     {"fault-on": ["CIM_ElementCapabilities/Enumerate=wsen:FilterDialectRequestedUnavailable"]},
     [("computersystem[0]", ["show"], "Supported Power States              : On,")]),
]


class SecondaryReadsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.context = simulator()
        cls.port = cls.context.__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.context.__exit__(None, None, None)
        cls.tmp.cleanup()

    def switch(self, switches):
        switch_faults(self.port, switches)
        self.addCleanup(switch_faults, self.port, {})

    def text(self, target, words):
        return run(*login_options(self.port), *(["-t", target] if target else []), *words)

    def json(self, target, words):
        request = {**login_json(self.port), "Commands": list(words)}
        if target:
            request["t"] = target
        path = os.path.join(self.tmp.name, "in.json")
        with open(path, "w") as f:
            json.dump(request, f)
        result = run("-ji", path)
        return result, json.loads(result.stdout)

    def test_a_failed_read_fails_the_command_with_its_reason(self):
        for name, switches, why, commands in FAILED:
            whys = why if isinstance(why, tuple) else (why,)
            self.switch(switches)
            for target, words in commands:
                with self.subTest(case=name, target=target, words=words):
                    result = self.text(target, words)
                    self.assertEqual(result.returncode, 255, result.stdout)
                    self.assertIn("Reason: ", result.stderr)
                    self.assertTrue(any(text in result.stderr for text in whys), result.stderr)
                    result, answer = self.json(target, words)
                    self.assertEqual(result.returncode, 255, result.stdout)
                    self.assertEqual(answer.get("ErrorCode"), -1, answer)
                    self.assertTrue(any(text in answer.get("VerboseMessage", "") for text in whys), answer)
            self.doCleanups()

    def test_an_absent_class_or_association_is_not_a_failure(self):
        for name, switches, commands in ABSENT:
            self.switch(switches)
            for target, words, shown in commands:
                with self.subTest(case=name, target=target, words=words):
                    result = self.text(target, words)
                    self.assertEqual(result.returncode, 0, result.stderr)
                    self.assertIn(shown, result.stdout)
                    self.assertNotIn("could not read", result.stderr)
            self.doCleanups()

    def test_an_unusable_reply_fails_the_command_with_its_reason(self):
        for kind, switches, (target, words) in UNUSABLE:
            self.switch(switches)
            with self.subTest(kind=kind, target=target, words=words):
                result = run(*login_options(self.port), "-T", "1", "-t", target, *words)
                self.assertEqual(result.returncode, 255, result.stdout)
                self.assertIn("Error: could not read", result.stderr)
                self.assertIn("Reason: ", result.stderr)
            self.doCleanups()

    def test_listpermission_answers_json_in_json_mode(self):
        out = os.path.join(self.tmp.name, "permissions.json")
        request = {**login_json(self.port), "t": "role[0]", "Commands": ["listpermission"]}
        path = os.path.join(self.tmp.name, "in.json")
        with open(path, "w") as f:
            json.dump(request, f)
        result = run("-ji", path, "-jo", out)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        with open(out) as f:
            names = json.load(f)["Privileges"]
        self.assertEqual(len(names), 3, names)
        text = self.text("role[0]", ["listpermission"])
        self.assertEqual(text.stdout.strip("\n"), "\n".join("\t" + name for name in names))
        # A system without privileges has none to list: N/A, and nothing failed.
        self.switch({"fault-on": ["CIM_Privilege/Enumerate=wsa:DestinationUnreachable"]})
        result, answer = self.json("role[0]", ["listpermission"])
        self.assertEqual((result.returncode, answer), (0, {"Privileges": "N/A"}))

    def test_absent_power_lists_answer_na_in_json_too(self):
        self.switch({"fault-on": ["CIM_AssociatedPowerManagementService/Enumerate=wsa:DestinationUnreachable"]})
        result, answer = self.json("computersystem[0]", ["power", "supportedstates"])
        self.assertEqual(result.returncode, 0, answer)
        self.assertEqual(answer.get("ErrorMessage"), "Supported Power States - N/A")

    def test_no_redirection_access_point_is_nothing_to_connect(self):
        self.switch({"fault-on": ["CIM_TextRedirectionSAP/Enumerate=wsa:DestinationUnreachable",
                                  "CIM_USBRedirectionSAP/Enumerate=wsa:DestinationUnreachable"]})
        for words, none in ((["textredirection", "connect"], "No Text Redirection instances found."),
                            (["textredirection", "disconnect"], "No Text Redirection Service is currently enabled."),
                            (["usbredirection", "connect"], "No USB Redirection instances found."),
                            (["usbredirection", "disconnect"], "No USB Redirection Service is currently enabled")):
            with self.subTest(words=words):
                result = run(*login_options(self.port), *words, stdin="0\n")
                self.assertEqual(result.returncode, 255, result.stdout)
                self.assertEqual([line for line in result.stderr.splitlines() if line], [none])

    def test_enumerate_all_shows_each_failed_section_where_it_fails_the_listing(self):
        clean = self.text(None, ["enumerate", "all"])
        self.assertEqual(clean.returncode, 0, clean.stderr)
        # The text listing never shows power schedules, disk drives or VESK data, and neither form shows filter
        # collection subscriptions: those reads cannot fail what does not show them.
        self.switch({"fault-on": ["Vorn_PowerScheduler/*", "Vorn_DiskDrive/*", "VESKInformation/*",
                                  "CIM_FilterCollectionSubscription/*"]})
        result = self.text(None, ["enumerate", "all"])
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, clean.stdout, ""))
        result, answer = self.json(None, ["enumerate", "all"])
        self.assertEqual(result.returncode, 255)
        for key in ("powerscheduler", "diskinfo", "vesk"):
            self.assertEqual(answer[key].get("ErrorCode"), -1, key)
        self.doCleanups()
        # A subscription's destination that cannot be read, and a computer system's power data with the service
        # processor picked from it: each section says it failed, in both forms.
        self.switch({"fault-on": ["CIM_ListenerDestinationWSManagement/*",
                                  "CIM_AssociatedPowerManagementService/Enumerate"]})
        result = self.text(None, ["enumerate", "all"])
        self.assertEqual(result.returncode, 255)
        for title in ("Indication Subscription", "Computer System", "Service Processor"):
            self.assertRegex(result.stdout, "=\n%s\n=+\n\nError: " % title)
        result, answer = self.json(None, ["enumerate", "all"])
        self.assertEqual(result.returncode, 255)
        for key in ("indicationsubscription", "computersystem", "serviceprocessor"):
            self.assertEqual((answer[key] or {}).get("ErrorCode"), -1, key)

    def test_json_says_na_for_roles_the_system_lacks(self):
        self.switch({"fault-on": ["CIM_MemberOfCollection/Enumerate=wsa:DestinationUnreachable"]})
        result, answer = self.json(None, ["enumerate", "user"])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual({member["AssociatedRoles"] for member in answer["Members"]}, {"N/A"})


if __name__ == "__main__":
    unittest.main()
