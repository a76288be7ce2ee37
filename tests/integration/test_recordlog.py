"""The recordlog and logentry targets against the simulator: show and
enumerate in text and JSON, the record counts at their full width, and the
refusals of the target frame."""
import json
import os
import tempfile
import unittest

from dashsim_run import DESKTOP, SharedSimulatorCase, login_json, login_options, simulator
from vantrel_run import run


class RecordLogTest(SharedSimulatorCase, unittest.TestCase):
    json = SharedSimulatorCase.json_request

    def test_show_prints_the_record(self):
        result = self.text("-t", "recordlog[0]", "Show")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.strip("\n") + "\n",
                         "Record Log Instance 0\n"
                         "Element Name                      : System event log\n"
                         "Enabled State                     : Enabled\n"
                         "Health State                      : OK\n"
                         "Instance ID                       : DASHSIM:RecordLog:System\n"
                         "Log State                         : Not Applicable\n"
                         "Name                              : System event log\n"
                         "Overwrite Policy                  : Wraps When Full\n"
                         "Current Number Of Records         : 4\n"
                         "Max Number Of Records             : 512\n"
                         "Operational Status                : OK\n")
        verbose = self.text("-v", "1", "-t", "recordlog[0]", "show")
        self.assertIn("Requested State                   : N/A\n", verbose.stdout)

    def test_json_record_and_collection(self):
        result, record = self.json(["show"], target="recordlog[0]")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(record["@odata.id"], "/DASH/v1/RecordLogCollection/RecordLog")
        self.assertEqual(record["@odata.type"], "#RecordLog.v1_0_0.RecordLog")
        self.assertEqual(record["Name"], "System event log")
        self.assertEqual(record["LogState"], "Not Applicable")
        self.assertEqual(record["RequestedState"], "N/A")
        self.assertEqual(record["CurrentNumberOfRecords"], 4)
        self.assertEqual(record["MaxNumberOfRecords"], 512)
        self.assertEqual(record["OperationalStatus"], ["OK"])
        self.assertEqual(record["InstanceNumber"], 0)
        result, collection = self.json(["enumerate", "recordlog"])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(collection["@odata.id"], "/DASH/v1/RecordLogCollection")
        self.assertEqual(collection["Name"], "Record Log Collection")
        self.assertEqual([m["InstanceID"] for m in collection["Members"]], ["DASHSIM:RecordLog:System"])
        listed = self.text("enumerate", "recordlog")
        self.assertEqual(listed.returncode, 0, listed.stderr)
        self.assertEqual(listed.stdout.count("\nRecord Log Instance "), 1)

    def test_entry_show_in_text_and_json(self):
        result = self.text("-t", "logentry[0]", "show")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.strip("\n") + "\n",
                         "LogEntry Instance 0\n"
                         "Creation Time Stamp           : 2024/05/02 08:00:00\n"
                         "Element Name                  : System event log Entry 1\n"
                         "Instance ID                   : DASHSIM:LogEntry:1\n"
                         "Log InstanceID                : DASHSIM:RecordLog:System\n"
                         "Log Name                      : System event log\n"
                         "Message ID                    : PLAT0001\n"
                         "Owing Entity                  : DASHSIM\n"
                         "Record ID                     : 1\n"
                         "Record Format                 : string\n"
                         "Record Data                   : 2024-05-02 08:00:00\tBIOS\tPLAT0001\tSystem boot\n"
                         "Message Arguments             : BIOS,\n"
                         "                                A02\n"
                         "Perceived Severity            : Information\n")
        last = self.text("-t", "logentry[3]", "show")
        self.assertEqual(last.returncode, 0, last.stderr)
        self.assertNotIn("Creation Time Stamp", last.stdout)
        self.assertNotIn("Message Arguments", last.stdout)
        self.assertTrue(last.stdout.rstrip("\n").endswith("Perceived Severity            : N/A"), last.stdout)
        verbose = self.text("-v", "1", "-t", "logentry[3]", "show")
        self.assertIn("Creation Time Stamp           : N/A\n", verbose.stdout)

        result, record = self.json(["show"], target="logentry[0]")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(record["@odata.id"], "/DASH/v1/LogEntryCollection/LogEntry")
        self.assertEqual(record["ElementName"], "System event log Entry 1")
        self.assertEqual(record["MessageArguments"], ["BIOS", "A02"])
        self.assertEqual(record["PerceivedSeverity"], "Information")
        # The entry's record data names PLAT0001 of the platform message registry.
        self.assertEqual(record["RecordDataValue"], "Memory Init Exit.")
        self.assertTrue(record["CreationTimeStamp"].startswith("20240502080000"), record)
        result, record = self.json(["show"], target="logentry[3]")
        self.assertEqual(record["PerceivedSeverity"], "N/A")
        self.assertEqual(record["MessageArguments"], "N/A")
        self.assertEqual(record["CreationTimeStamp"], "N/A")

    def test_entry_listing(self):
        result, collection = self.json(["enumerate", "logentry"])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(collection["Name"], "Log Entry Collection")
        self.assertEqual([m["RecordID"] for m in collection["Members"]], ["1", "2", "3", "4"])
        self.assertEqual([m["InstanceNumber"] for m in collection["Members"]], [0, 1, 2, 3])
        listed = self.text("enumerate", "logentry")
        self.assertEqual(listed.returncode, 0, listed.stderr)
        self.assertEqual(listed.stdout.count("\nLogEntry Instance "), 4)
        self.assertEqual(listed.stdout.count("Perceived Severity            : "), 4)

    def test_refusals(self):
        rows = [
            (["-t", "recordlog[4]", "show"], "No matching instance found in 'recordlog[4]'\n"),
            (["-t", "logentry[9]", "show"], "No matching instance found in 'logentry[9]'\n"),
            (["-t", "recordlog[0]", "clear"], "Invalid command 'clear'\n"),
            (["-t", "logentry[0]", "delete"], "Invalid command 'delete'\n"),
            (["-t", "recordlog[0]/logentry[0]", "show"], "Invalid target path at 'logentry[0]'\n"),
        ]
        for args, message in rows:
            with self.subTest(args=args):
                result = self.text(*args)
                self.assertEqual(result.stderr, message)
                self.assertEqual(result.returncode, 255)
        helped = self.text("-t", "logentry[0]")
        self.assertEqual(helped.returncode, 255)
        self.assertIn("show", helped.stdout)
        for target in ("recordlog[0]", "logentry[0]"):
            result, answer = self.json([], target=target)
            self.assertEqual(result.returncode, 255)
            self.assertEqual(answer["ErrorMessage"], "Invalid Command")


class WideCountTest(unittest.TestCase):
    def test_counts_beyond_32_bits_are_shown_whole(self):
        with open(DESKTOP) as f:
            root = json.load(f)
        log = root["namespaces"]["root/cimv2"]["CIM_RecordLog"][0]
        log["MaxNumberOfRecords"] = 18446744073709551615
        log["CurrentNumberOfRecords"] = 4294967296
        with tempfile.TemporaryDirectory() as tmp:
            fixture = os.path.join(tmp, "wide.json")
            with open(fixture, "w") as f:
                json.dump(root, f)
            with simulator(fixture=fixture) as port:
                shown = run(*login_options(port), "-t", "recordlog[0]", "show")
                request = os.path.join(tmp, "in.json")
                with open(request, "w") as f:
                    json.dump({**login_json(port), "Commands": ["enumerate", "recordlog"]}, f)
                listed = run("-ji", request)
        self.assertEqual(shown.returncode, 0, shown.stderr)
        self.assertIn("Current Number Of Records         : 4294967296\n", shown.stdout)
        self.assertIn("Max Number Of Records             : 18446744073709551615\n", shown.stdout)
        member = json.loads(listed.stdout)["Members"][0]
        self.assertEqual(member["CurrentNumberOfRecords"], 4294967296)
        self.assertEqual(member["MaxNumberOfRecords"], 18446744073709551615)


if __name__ == "__main__":
    unittest.main()
