"""The maker's classes against the simulator: power schedules created,
updated (and put back when the new one is refused), deleted and cleared;
disk information with its capacity units and the disk wipe that reaches the
named disk only; unown, which succeeds only when the service accepts it; the
cloud relay information. The disk password and the service's token never
show in output or dumps."""
import json
import os
import tempfile
import unittest
import urllib.request

from dashsim_run import login_json, login_options, simulator
from vantrel_run import run

DISK_PASSWORD = "Wipe-Pass1"
TOKEN = "TOTP,Name=x=719204"


class MakerTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)
        context = simulator()
        self.port = context.__enter__()
        self.addCleanup(context.__exit__, None, None, None)

    def text(self, *args):
        return run(*login_options(self.port), *args)

    def json_request(self, words, target=None):
        request = {**login_json(self.port), "Commands": list(words)}
        if target:
            request["t"] = target
        path = os.path.join(self.tmp.name, "in.json")
        with open(path, "w") as f:
            json.dump(request, f)
        result = run("-ji", path)
        return result, json.loads(result.stdout)

    def maker_requests(self):
        with urllib.request.urlopen("http://127.0.0.1:%d/dashsim/maker-requests" % self.port) as reply:
            return json.loads(reply.read())

    def schedules(self):
        """Name -> Datetime of every schedule the simulator holds, read through the client."""
        result, listing = self.json_request(["enumerate", "powerscheduler"])
        if "Members" not in listing:
            return {}
        return {m["Name"]: m["Datetime"] for m in listing["Members"]}

    def test_power_schedules_round_trip(self):
        added = self.text("powerscheduler", "add", "2025-01-07T03:17:31-06:00", "off", "N1")
        self.assertEqual((added.returncode, added.stdout.strip()), (0, "Powerscheduler created successfully"),
                         added.stderr)
        self.assertEqual(self.schedules(), {"Nightly": "2025-01-06T23:30:00-06:00",
                                            "N1": "2025-01-07T03:17:31-06:00"})
        shown = self.text("-t", "powerscheduler[1]", "SHOW")
        self.assertIn("\nPower Scheduler Instance 1\nElement Name                : N1\n", shown.stdout)
        self.assertIn("\nPower Operation             : 8 - Off - Soft\n", shown.stdout)
        nightly = self.text("-t", "powerscheduler[0]", "show")
        self.assertIn("\nPower Operation             : 8 - Off - Soft\n", nightly.stdout)
        result, record = self.json_request(["show"], "powerscheduler[1]")
        self.assertEqual((record["Name"], record["InstanceNumber"]), ("N1", 1))
        self.assertEqual(record["PowerOperation"], "8 - Off - Soft")
        self.assertEqual(record["@odata.type"], "#PowerScheduler.v1_0_0.PowerScheduler")

        updated = self.text("powerscheduler", "update", "N1", "03:17:31", "cycleoffsoft")
        self.assertEqual(updated.returncode, 0, updated.stderr)
        self.assertEqual(updated.stdout.strip(), "Powerscheduler 'N1' deleted successfully\n"
                                                 "Powerscheduler 'N1' updated successfully")
        self.assertEqual(self.schedules()["N1"], "03:17:31")
        _, record = self.json_request(["show"], "powerscheduler[1]")
        self.assertEqual(record["PowerOperation"], "15 - Power Cycle (Off - Soft Graceful)")

        # The firmware refuses the new schedule: the old one is back.
        refused = self.text("powerscheduler", "update", "N1", "not-a-time", "off")
        self.assertEqual(refused.returncode, 255)
        self.assertEqual(refused.stderr, "Error: Invalid arguments passed\n"
                                         "Error: Update failed - previous schedule 'N1' restored\n")
        self.assertEqual(self.schedules()["N1"], "03:17:31")
        # A power operation that is no word and no number is refused before anything is deleted.
        unknown = self.text("powerscheduler", "update", "N1", "04:00:00", "standby")
        self.assertEqual((unknown.returncode, unknown.stdout.strip()), (255, ""))
        self.assertEqual(self.schedules()["N1"], "03:17:31")

        result, answer = self.json_request(["powerscheduler", "delete", "N1"])
        self.assertEqual(answer["ErrorMessage"], "Powerscheduler 'N1' deleted successfully")
        self.assertEqual(list(self.schedules()), ["Nightly"])
        cleared = self.text("powerscheduler", "clear")
        self.assertEqual((cleared.returncode, cleared.stdout.strip()), (0, "Cleared all the instance successfully"))
        self.assertEqual(self.schedules(), {})
        again = self.text("powerscheduler", "clear")
        self.assertEqual((again.returncode, again.stdout.strip()), (0, "No power scheduler entries to clear"))
        missing = self.text("powerscheduler", "delete", "N1")
        self.assertEqual((missing.returncode, missing.stderr), (255, "Error: No powerscheduler instances found\n"))

    def test_power_schedule_refusals(self):
        cases = [
            (["add", "2025-01-07T03:17:31-06:00", "off", "Nightly"],
             "Error: The name is already in use. Choose a different name."),
            (["add", "2025-01-07T03:17:31-06:00", "standby", "N2"],
             "Error: Failed to create powerscheduler, Power operation not allowed."),
            (["add", "2025-01-07T03:17:31-06:00", "off", "A-name-far-too-long"], "Error: Name length is invalid"),
            (["delete", "Nope"], "Error: Failed to delete powerscheduler, status: 4"),
        ]
        for words, message in cases:
            with self.subTest(words=words):
                result = self.text("powerscheduler", *words)
                self.assertEqual((result.returncode, result.stderr), (255, message + "\n"))
        self.assertEqual(list(self.schedules()), ["Nightly"])

    def test_disk_information_and_wipe(self):
        shown = self.text("-t", "diskinfo[0]", "show")
        self.assertEqual(shown.returncode, 0, shown.stderr)
        self.assertIn("Device ID                   : Disk0\n", shown.stdout)
        self.assertIn("DiskCapacity                : 512.0000 GB\n", shown.stdout)
        result, record = self.json_request(["show"], "diskinfo[1]")
        self.assertEqual((record["DeviceID"], record["DiskCapacity"]), ("Disk1", "3.5000 TB"))
        self.assertEqual(record["IsDiskWipeSupported"], "Yes")

        debug = os.path.join(self.tmp.name, "debug.txt")
        wiped = self.text("-v", "2", "-o", debug, "-t", "diskinfo[1]", "wipedisk", "enable", DISK_PASSWORD)
        self.assertEqual(wiped.returncode, 0, wiped.stderr)
        self.assertIn("Successfully scheduled to erase/wipe Disk: 1\n", wiped.stdout)
        with open(debug, encoding="utf-8", errors="replace") as f:
            dumped = f.read()
        self.assertIn("WipeDrive", dumped)
        self.assertNotIn(DISK_PASSWORD, dumped + wiped.stdout + wiped.stderr)
        self.assertEqual(self.maker_requests(), [{"Method": "WipeDrive", "DeviceID": "Disk1",
                                                  "DiskWipeEnabledState": 2, "PasswordAccepted": True}])

        refusals = [
            (["-t", "diskinfo[1]", "wipedisk", "enable", "wrong"], "Error: Invalid disk password"),
            (["-t", "diskinfo[0]", "wipedisk", "enable", DISK_PASSWORD], "Diskinfo wipedisk command is not supported"),
            (["-t", "diskinfo[0]", "wipedisk", "disable", DISK_PASSWORD], "Failed to disable disk wipe"),
        ]
        for words, message in refusals:
            with self.subTest(words=words):
                result = self.text(*words)
                self.assertEqual((result.returncode, result.stderr), (255, message + "\n"))
        result, answer = self.json_request(["wipedisk", "enable", "wrong"], "diskinfo[1]")
        self.assertEqual((answer["ErrorCode"], answer["ErrorMessage"]), (-1, "Error: Invalid disk password"))
        sent = len(self.maker_requests())

        # Every disk at once is refused before anything is sent.
        every = self.text("-t", "diskinfo[*]", "wipedisk", "enable", DISK_PASSWORD)
        self.assertEqual(every.returncode, 255)
        self.assertEqual(len(self.maker_requests()), sent)
        disabled = self.text("-t", "diskinfo[1]", "wipedisk", "disable", DISK_PASSWORD)
        self.assertEqual((disabled.returncode, disabled.stdout.strip()), (0, "Disk wipe successfully disabled"))
        self.assertEqual([r["DeviceID"] for r in self.maker_requests()], ["Disk1", "Disk1", "Disk0", "Disk0",
                                                                          "Disk1", "Disk1"])

    def test_unown_only_when_accepted(self):
        debug = os.path.join(self.tmp.name, "debug.txt")
        first = self.text("-v", "2", "-o", debug, "unown")
        self.assertEqual(first.returncode, 0, first.stderr)
        self.assertIn("\tName                      = Norvex Provisioning\n", first.stdout)
        self.assertTrue(first.stdout.strip().endswith("Un own attempted"), first.stdout)
        with open(debug, encoding="utf-8", errors="replace") as f:
            dumped = f.read()
        self.assertIn("TOTPToken", dumped)
        for shown in (dumped, first.stdout, first.stderr):
            self.assertNotIn("719204", shown)
        self.assertEqual(self.maker_requests(), [{"Method": "RequestStateChange", "Class": "Norvex_ProvisioningService",
                                                  "RequestedState": 32771, "Name": "Norvex Provisioning"}])
        # The data is gone: the service refuses a second change.
        second = self.text("unown")
        self.assertEqual((second.returncode, second.stdout.strip(), second.stderr), (255, "", "Error: Operation failed\nReason: RequestStateChange returned 4097\n"))
        result, answer = self.json_request(["unown"])
        self.assertEqual((answer["ErrorCode"], answer["ErrorMessage"]), (-1, "Error: Unown unsuccessful."))
        self.assertEqual(answer["VerboseMessage"], "RequestStateChange returned 4097")
        result, answer = self.json_request(["unown", "now"])
        self.assertEqual(answer["ErrorMessage"], "Unown command must not to be followed with anything!")

    def test_cloud_relay_information(self):
        shown = self.text("-t", "vesk[0]", "show")
        self.assertEqual(shown.returncode, 0, shown.stderr)
        self.assertIn("\nVESK Instance 0\nHostname                    : dash-desktop-01\n"
                      "VESK Local Port             : 16992\n", shown.stdout)
        result, listing = self.json_request(["enumerate", "vesk"])
        self.assertEqual(listing["@odata.id"], "/DASH/v1/VESKCollection")
        self.assertEqual([m["VeskServerFQDN"] for m in listing["Members"]], ["relay.vesk.norvex.example"])
        missing = self.text("-t", "vesk[1]", "show")
        self.assertEqual((missing.returncode, missing.stderr), (255, "No matching instance found in 'vesk[1]'\n"))


if __name__ == "__main__":
    unittest.main()
