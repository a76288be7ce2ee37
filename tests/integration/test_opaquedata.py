"""Opaque management data against the simulator, in text and JSON: create,
show, bytes written and read back exactly (0x00 and 0xff included),
truncation only when asked, lock and unlock with the whole token, owner,
access, export and import to recorded URIs, delete."""
import json
import os
import re
import subprocess
import tempfile
import unittest
import urllib.request

from dashsim_run import login_json, login_options, simulator
from test_cut_replies import CUT, READS, SharedCutSimulator
from vantrel_run import VANTREL, run

TARGET = "opaquemanagementdata[1]"


class OpaqueDataTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)
        context = simulator()
        self.port = context.__enter__()
        self.addCleanup(context.__exit__, None, None, None)
        created = self.text("-t", "computersystem[0]", "opaquemanagementdata", "create", "notes", "64")
        self.assertEqual(created.returncode, 0, created.stderr)
        self.assertEqual(created.stdout.strip(), "OpaquemanagementData Created Successfully")

    def text(self, *args):
        return run(*login_options(self.port), *args)

    def text_bytes(self, *args):
        """Runs with byte words and returns (exit code, stdout bytes, stderr text)."""
        words = [a if isinstance(a, bytes) else a.encode() for a in args]
        result = subprocess.run([VANTREL, *login_options(self.port), "-t", TARGET, *words], capture_output=True,
                                cwd=os.path.dirname(VANTREL), timeout=60)
        return result.returncode, result.stdout, result.stderr.decode("latin-1")

    def json_raw(self, commands_json, target=TARGET):
        """A JSON request whose "Commands" array is given as JSON text (so it may hold raw bytes)."""
        head = json.dumps({**login_json(self.port), "t": target, "Commands": "@"}).encode()
        path = os.path.join(self.tmp.name, "in.json")
        with open(path, "wb") as f:
            f.write(head.replace(b'"@"', commands_json))
        result = run("-ji", path)
        return result, json.loads(result.stdout)

    def json_words(self, *words, target=TARGET):
        return self.json_raw(json.dumps(list(words)).encode(), target)

    def read_json(self, offset, length):
        result, answer = self.json_words("read", str(offset), str(length))
        self.assertEqual(result.returncode, 0, result.stdout)
        # One code point per byte.
        return answer["Members"][0]["Data"].encode("latin-1"), answer["Members"][0]

    def test_create_show_enumerate_delete(self):
        shown = self.text("-t", TARGET, "SHOW")
        self.assertEqual(shown.returncode, 0, shown.stderr)
        self.assertIn("\nOpaque Management Data Instance 1\n", shown.stdout)
        self.assertIn("ElementName                 : notes\n", shown.stdout)
        self.assertIn("OwnerName                   : admin\n", shown.stdout)
        self.assertIn("Max Size                    : 64\n", shown.stdout)
        inventory = self.text("-t", "opaquemanagementdata[0]", "show").stdout
        self.assertIn("LastAccessed                : 20240502093000.000000+000\n", inventory)
        result, record = self.json_words("show")
        self.assertEqual(record["OwnerName"], "admin")
        self.assertEqual(record["MaxSize"], 64)
        self.assertEqual(record["InstanceNumber"], 1)
        listed = self.text("enumerate", "opaquemanagementdata").stdout
        self.assertEqual(listed.count("Opaque Management Data Instance"), 2)

        refused = self.text("-t", "computersystem[0]", "opaquemanagementdata", "create", "bad", "-5")
        self.assertEqual((refused.returncode, refused.stderr), (255, "Error: Invalid size -5\n"))
        result, answer = self.json_words("opaquemanagementdata", "create", "second", "32",
                                         target="computersystem[0]")
        self.assertEqual(answer["ErrorCode"], 0, answer)
        result, answer = self.json_words("delete", target="opaquemanagementdata[2]")
        self.assertEqual(answer["ErrorMessage"], "Opaquemanagementdata Deleted Successfully")
        deleted = self.text("-t", TARGET, "delete")
        self.assertEqual(deleted.returncode, 0, deleted.stderr)
        self.assertEqual(deleted.stdout.strip(), "Opaquemanagementdata Deleted Successfully")
        listed = self.text("enumerate", "opaquemanagementdata").stdout
        self.assertEqual(listed.count("Opaque Management Data Instance"), 1)

    def test_bytes_come_back_exactly(self):
        # A command-line word cannot hold 0x00; every other byte can.
        payload = bytes(range(1, 64)) + b"\xff"
        code, out, err = self.text_bytes("write", "0", payload)
        self.assertEqual(code, 0, err)
        self.assertEqual(out.strip(), b"Data written successfully")
        # The system stamps the access in the XML Schema form; it reads as a CIM date-time.
        self.assertRegex(self.text("-t", TARGET, "show").stdout, r"LastAccessed\s+: \d{14}\.000000\+000\n")
        code, out, err = self.text_bytes("read", "0", str(len(payload)))
        self.assertEqual(code, 0, err)
        # The program ends its text output with a line break of its own.
        self.assertEqual(out, b"\nData read :\n" + payload + b"\n")
        self.assertEqual(self.read_json(0, len(payload))[0], payload)

        # JSON input carries 0x00 as \u0000 and 0xff as the raw byte.
        result, answer = self.json_raw(b'["write", "0", "\\u0000A\xff", "truncate"]')
        self.assertEqual(answer["ErrorMessage"], "Data written successfully", answer)
        data, record = self.read_json(0, 3)
        self.assertEqual(data, b"\x00A\xff")
        self.assertEqual((record["OwnerName"], record["ElementName"], record["MaxSize"]), ("admin", "notes", 64))
        self.assertEqual(self.json_words("show")[1]["NumberOfBlocks"], 3, "truncated after the bytes written")

        # Without "truncate" the bytes after the written range stay.
        self.assertEqual(self.text_bytes("write", "0", "hello world")[0], 0)
        self.assertEqual(self.text_bytes("write", "0", "HE")[0], 0)
        self.assertEqual(self.read_json(0, 11)[0], b"HEllo world")

        for words, message in ((["read", "-1", "5"], "Invalid offset -1"),
                               (["read", "0", "0x10"], "Invalid length 0x10"),
                               (["read", "0", "5", "zz"], "Invalid data zz")):
            with self.subTest(words=words):
                code, out, err = self.text_bytes(*words)
                self.assertEqual((code, err), (255, message))
        result, answer = self.json_words("read", "0", "-1")
        self.assertEqual(answer["ErrorMessage"], "Invalid length '-1'")
        code, out, err = self.text_bytes("read", "0")
        self.assertEqual((code, err), (255, "Invalid: Insufficient arguments\n"))
        self.assertIn(b"----Check the Help Below----", out)

    def entry(self, commands_json, target=TARGET.encode()):
        """One option object whose "Commands" array is given as JSON text (so it may hold raw bytes)."""
        head = json.dumps({**login_json(self.port), "t": "@t", "Commands": "@"}).encode()
        return head.replace(b'"@"', commands_json).replace(b'"@t"', b'"' + target + b'"')

    def run_input(self, document, *extra):
        path = os.path.join(self.tmp.name, "in.json")
        with open(path, "wb") as f:
            f.write(document)
        return run("-ji", path, *extra)

    def test_a_batch_entry_writes_the_bytes_it_writes_alone(self):
        # Invalid UTF-8 included: the batch runs each entry as the same object alone.
        payloads = (b"plain-end", "\u00c4 \u20ac \U0001F600-end".encode(), b"A\xc3D-end", b"A\x84-end",
                    b"A\xf0\x9f\x98-end", b"A\xed\xa0\x80-end", b"A\xc0\xaf-end", b"A\xff-end")
        for payload in payloads:
            entry = self.entry(b'["write", "0", "' + payload + b'", "truncate"]')
            for how, document in (("alone", entry), ("batch", b'{"batch":[' + entry + b']}')):
                with self.subTest(payload=payload, how=how):
                    self.assertEqual(self.json_words("write", "0", "cleared", "truncate")[1]["ErrorCode"], 0)
                    result = self.run_input(document)
                    self.assertEqual(result.returncode, 0, result.stdout)
                    self.assertIn("Data written successfully", result.stdout)
                    self.assertEqual(self.read_json(0, len(payload))[0], payload)

        # The report and the entries' answers name hosts and targets as given, made valid UTF-8 for display only.
        out = os.path.join(self.tmp.name, "out.json")
        batch = b'{"batch":[%s,%s,{"h":"b\xc3D-host","S":["ftp"]}]}' % (
            self.entry(b'["read", "0", "2"]'), self.entry(b'["read", "0", "2"]', target=b"opaquemanagementdata[\xc3D]"))
        result = self.run_input(batch, "-jo", out)
        self.assertEqual(result.returncode, 0, result.stdout)
        entries = json.loads(result.stdout)["batch_results"]
        self.assertEqual([e["host"] for e in entries], ["127.0.0.1", "127.0.0.1", "b\ufffdD-host"])
        self.assertEqual([e["status"] for e in entries], ["complete", "error", "error"])
        # The first two of the bytes written last, one code point a byte.
        self.assertEqual(entries[0]["data"]["Members"][0]["Data"], "A\u00ff")
        self.assertEqual(entries[1]["data"]["ErrorMessage"],
                         "Invalid instance number in 'opaquemanagementdata[\ufffdD]'")

    def test_lock_and_unlock_with_the_whole_token(self):
        locked = self.text("-t", TARGET, "lock", "true")
        self.assertEqual(locked.returncode, 0, locked.stderr)
        prefix = "Lock was Successful, Lock Token:"
        token = locked.stdout.strip()[len(prefix):]
        self.assertTrue(locked.stdout.strip().startswith(prefix), locked.stdout)
        self.assertEqual(len(token), 32, "the simulator's 16-byte token, two digits a byte")
        refused = self.text("-t", TARGET, "write", "0", "blocked")
        self.assertEqual(refused.returncode, 255)
        self.assertRegex(refused.stderr, r"^Error: Writing data\n"
                                         r"Reason: Function returned with failure : CIM_OpaqueManagementData::writeData"
                                         r" : .+\n$")
        written = self.text("-t", TARGET, "write", "0", "mine", token)
        self.assertEqual(written.returncode, 0, written.stderr)
        unlocked = self.text("-t", TARGET, "lock", "false", token)
        self.assertEqual(unlocked.returncode, 0, unlocked.stderr)

        result, answer = self.json_words("lock", "TRUE")
        lock_token = answer["Members"][0]["LockToken"]
        self.assertEqual(len(lock_token), 16)
        hex_token = bytes(lock_token).hex()
        result, answer = self.json_words("write", "0", "json", hex_token)
        self.assertEqual(answer["ErrorCode"], 0, answer)
        result, answer = self.json_words("lock", "false", hex_token)
        self.assertEqual(answer, {"Members": [None]})
        self.assertEqual(self.json_words("write", "0", "free")[1]["ErrorCode"], 0)
        result, answer = self.json_words("lock", "false", hex_token)
        self.assertEqual(answer["ErrorMessage"], "Error: Locking data", "that lock is gone")

    def test_owner_access_and_transfers(self):
        moved = self.text("-t", TARGET, "reassignowner", "operator")
        self.assertEqual(moved.returncode, 0, moved.stderr)
        self.assertEqual(moved.stdout.strip(), "Reassigning Ownership Successful")
        self.assertEqual(self.json_words("show")[1]["OwnerName"], "operator")
        result, answer = self.json_words("reassignowner", "Admin")
        self.assertEqual(answer["ErrorMessage"], "Error: Re-assigning  Owner")
        self.assertIn("Invalid User", answer["VerboseMessage"])
        result, answer = self.json_words("reassignowner", "admin")
        self.assertEqual(answer["ErrorMessage"], "Reassigning Ownership Successful")
        self.assertIn("OwnerName                   : admin\n", self.text("-t", TARGET, "show").stdout)

        result, answer = self.json_words("assignaccess", "operator", "read", "WRITE")
        self.assertEqual(answer["ErrorMessage"], "Assigning Access Successful", answer)
        rights = run(*login_options(self.port), "raw", "ei", "CIM_AssociatedPrivilege").stdout
        self.assertIn("Activities                = 5 6 \n", rights)
        granted = self.text("-t", TARGET, "assignaccess", "admin", "Read")
        self.assertEqual((granted.returncode, granted.stdout.strip()), (0, "Assigning Access Successful"))
        refused = self.text("-t", TARGET, "assignaccess", "operator", "Read/Write")
        self.assertEqual((refused.returncode, refused.stderr), (255, "Invalid: Invalid activities\n\n"))

        self.assertEqual(self.text("-t", TARGET, "write", "0", "abcd").returncode, 0)
        imported = self.text("-t", TARGET, "importfromuri", "0", "2", "http://127.0.0.1/in.bin")
        self.assertEqual(imported.stdout.strip(), "Data written successfully from URI")
        result, answer = self.json_words("exportfromuri", "1", "3", "http://127.0.0.1/out.bin")
        self.assertEqual(answer["ErrorMessage"], "Data written successfully to URI", answer)
        result, answer = self.json_words("importfromuri", "0", "1", "http://127.0.0.1/json-in.bin", "truncate")
        self.assertEqual(answer["ErrorMessage"], "Data written successfully from URI", answer)
        exported = self.text("-t", TARGET, "exportfromuri", "0", "1", "http://127.0.0.1/text-out.bin")
        self.assertEqual(exported.stdout.strip(), "Data written successfully to URI")
        with urllib.request.urlopen("http://127.0.0.1:%d/dashsim/opaque-transfers" % self.port) as reply:
            transfers = json.loads(reply.read())
        self.assertEqual([(t["Method"], t["URI"], t["Offset"], t["Length"]) for t in transfers],
                         [("ImportFromURI", "http://127.0.0.1/in.bin", 0, 2),
                          ("ExportToURI", "http://127.0.0.1/out.bin", 1, 3),
                          ("ImportFromURI", "http://127.0.0.1/json-in.bin", 0, 1),
                          ("ExportToURI", "http://127.0.0.1/text-out.bin", 0, 1)])
        self.assertEqual([transfers[0]["Truncate"], transfers[2]["Truncate"]], [False, True])
        self.assertEqual(transfers[1]["Data"], [0, ord("c"), ord("d")])
        self.assertEqual(self.json_words("show")[1]["NumberOfBlocks"], 1, "the import truncated")
        short = self.text("-t", TARGET, "importfromuri", "0", "100")
        self.assertEqual((short.returncode, short.stderr),
                         (255, "Invalid : Insufficient arguments\n"
                               "Missing: <URI> (importfromuri <offsettowrite> <bytestowrite> <URI> [truncate])\n\n"))

    def test_a_short_command_names_the_words_it_misses(self):
        # (words, the line after "Invalid : Insufficient arguments")
        cases = [
            (["reassignowner"], "Missing: <username> (reassignowner <username>)"),
            (["assignaccess"], "Missing: <username> <activities> (assignaccess <username> read|write [read|write])"),
            (["assignaccess", "operator"], "Missing: <activities> (assignaccess <username> read|write [read|write])"),
            (["write", "0"], "Missing: <datatowrite> (write <offsettowrite> <datatowrite> [<locktoken>] [truncate])"),
            (["exportfromuri", "0", "1", "http://127.0.0.1/x", "more"],
             "Too many words (exportfromuri <offsettowrite> <bytestowrite> <URI>)"),
        ]
        for words, line in cases:
            with self.subTest(words=words):
                shown = self.text("-t", TARGET, *words)
                self.assertEqual(shown.returncode, 255)
                self.assertEqual(shown.stderr.split("\n")[:2], ["Invalid : Insufficient arguments", line])
                result, answer = self.json_words(*words)
                self.assertEqual(answer["ErrorMessage"].split("\n")[:2], ["Invalid : Insufficient arguments", line])
        result, answer = self.json_words("read", "0")
        self.assertEqual(answer["ErrorMessage"],
                         "Invalid : Insufficient arguments\n"
                         "Missing: <bytestoread> (read <offsettoread> <bytestoread> [<locktoken>])\n")


class ServiceReadFailureTest(SharedCutSimulator, unittest.TestCase):
    """A word whose read of the element's service fails sends no method and gives that read's reason (text: its one
    "Reason:" line; JSON: the VerboseMessage), never advice about data it did not send."""
    WORDS = [["write", "0", "hello"], ["read", "0", "5"], ["lock", "true"],
             ["importfromuri", "0", "2", "http://127.0.0.1/in.bin"], ["exportfromuri", "0", "2", "http://127.0.0.1/o"],
             ["reassignowner", "operator"], ["assignaccess", "operator", "read"]]

    def test_the_failed_read_is_the_reason_and_no_method_follows(self):
        # A fault on the association, and a reply cut there (the third exchange, after the connection's and the
        # target's).
        failures = [({"fault-on": ["CIM_ServiceAffectsElement/*"]},
                     "wsman:InternalError (Fault injected for CIM_ServiceAffectsElement/*.)"),
                    ({"drop-after": 2}, CUT)]
        for switches, reason in failures:
            for words in self.WORDS:
                for as_json in (False, True):
                    with self.subTest(words=words, json=as_json, **switches):
                        result, shown, records = self.run_words(["-t", "opaquemanagementdata[0]", *words], as_json,
                                                                **switches)
                        self.assertEqual(result.returncode, 255, shown)
                        self.assertEqual([r["action"] for r in records if r["action"] not in READS], [], shown)
                        self.assertNotIn("Make sure", shown)
                        if as_json:
                            answer = json.loads(result.stdout)
                            self.assertEqual(answer["ErrorCode"], -1, answer)
                            self.assertIn(reason, answer["VerboseMessage"])
                        else:
                            self.assertEqual(re.findall(r"(?m)^Reason: .*$", shown), ["Reason: " + reason], shown)


if __name__ == "__main__":
    unittest.main()
