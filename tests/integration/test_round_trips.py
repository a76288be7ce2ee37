"""Exchanges per command, read from the simulator's log: a command sends what its output needs, a listing of
accounts or roles costs the same exchanges for any number of them, and a system that refuses the bulk form gets
the same output through the walks."""
import copy
import json
import os
import re
import tempfile
import unittest

from dashsim_run import DESKTOP, login_json, login_options, simulator
from vantrel_run import run

ACTION = re.compile(r"<(?:\w+:)?Action\b[^>]*>([^<]*)</")
RESOURCE = re.compile(r"<(?:\w+:)?ResourceURI\b[^>]*>([^<]*)</")

DISCOVERY = ("Enumerate", "CIM_ElementConformsToProfile")
SYSTEM = ("Enumerate", "CIM_ComputerSystem")
POWER_ASSOCIATIONS = ("Enumerate", "CIM_AssociatedPowerManagementService")
WALK = ("Enumerate", "*")


# What differs between two sends of one request.
VOLATILE = re.compile(r"<(?:\w+:)?(?:MessageID|To)\b[^>]*>[^<]*</(?:\w+:)?(?:MessageID|To)>")
ITEM = re.compile(r"<(\w+:)?Item\b.*?</\1?Item>", re.S)
ENVELOPE_LIMIT = 512000


class SimulatorLog:
    """The WS-Management exchanges the simulator logged, as (operation, class), 401 challenges aside."""

    def __init__(self, path):
        self.path = path
        self.offset = 0

    def new_blocks(self):
        """(request, reply) texts of the exchanges logged since the last call, 401 challenges aside."""
        with open(self.path, encoding="utf-8", errors="replace") as f:
            f.seek(self.offset)
            text = f.read()
            self.offset = f.tell()
        found = []
        for block in text.split("=== request ")[1:]:
            request, _, reply = block.partition("=== reply ")
            if " 401 " in reply.splitlines()[1]:
                continue
            found.append((request, reply))
        return found

    def new_exchanges(self):
        return [operation(request) for request, _reply in self.new_blocks()]


def operation(request):
    action = ACTION.search(request).group(1).rsplit("/", 1)[-1]
    resource = RESOURCE.search(request).group(1).rsplit("/", 1)[-1]
    return action, resource


def repeated(blocks):
    """The requests of the blocks that repeat an earlier one (action, resource, selectors and body alike); a Pull
    that carries the context of the one before it asks for the next items."""
    seen, again = set(), []
    for request, _reply in blocks:
        if operation(request)[0] == "Pull":
            continue
        envelope = VOLATILE.sub("", request[request.find("<"):])
        if envelope in seen:
            again.append(operation(request))
        seen.add(envelope)
    return again


def fullest_exchanges(blocks, most=250):
    """The exchanges the blocks would take if every enumeration's reply held as many items as fit the envelope, up
    to the `most` the client asks for: each enumeration's items (Enumerate and its Pulls, refused replies aside)
    packed in order into as few replies as that allows; every other exchange as it was."""
    count, items, overhead = 0, None, 0

    def packed():
        replies, room, held = 0, 0, most
        for size in items:
            if replies == 0 or size > room or held == most:
                replies, room, held = replies + 1, ENVELOPE_LIMIT - overhead, 0
            room -= size
            held += 1
        return max(replies, 1)

    for request, reply in blocks:
        action = operation(request)[0]
        body = reply[reply.find("<"):].rstrip("\n").encode("utf-8")
        if action == "Enumerate" and items is not None:
            count += packed()
            items, overhead = None, 0
        if action not in ("Enumerate", "Pull"):
            count += 1
            continue
        if b"EncodingLimit" in body:
            continue
        sizes = [len(m.group(0).encode("utf-8")) for m in ITEM.finditer(reply)]
        items = (items or []) + sizes
        overhead = max(overhead, len(body) - sum(sizes))
    if items is not None:
        count += packed()
    return count


class RoundTripsTest(unittest.TestCase):
    def start(self, *extra, fixture=DESKTOP):
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        log = SimulatorLog(os.path.join(tmp.name, "sim.log"))
        context = simulator("--log", log.path, *extra, fixture=fixture)
        port = context.__enter__()
        self.addCleanup(context.__exit__, None, None, None)
        return port, log

    def text(self, port, log, *words):
        result = run(*login_options(port), *words)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result.stdout, log.new_exchanges()

    def json(self, port, log, target, *words):
        request = {**login_json(port), "Commands": list(words)}
        if target:
            request["t"] = target
        result = run("-jdo", stdin=json.dumps(request) + "\n")
        self.assertEqual(result.returncode, 0, result.stderr)
        return json.loads(result.stdout), log.new_exchanges()

    def test_system_commands_send_what_they_print(self):
        port, log = self.start()
        # computersystem[1] is one no power association names: the associations are checked against the systems
        # the target was found among, not against a listing of their own.
        for target, state in (("computersystem[0]", "On"), ("computersystem[1]", "N/A")):
            with self.subTest(target=target):
                status, exchanges = self.text(port, log, "-t", target, "power", "status")
                self.assertEqual(status.strip(), "Power state   : " + state)
                self.assertEqual(exchanges, [DISCOVERY, SYSTEM, POWER_ASSOCIATIONS])
                record, exchanges = self.json(port, log, target, "power", "status")
                self.assertEqual(record["PowerState"], state)
                self.assertEqual(exchanges, [DISCOVERY, SYSTEM, POWER_ASSOCIATIONS])
        # The service comes from the association already read: one walk, to its capabilities.
        shown, exchanges = self.text(port, log, "-t", "computersystem[0]", "show")
        self.assertIn("Supported Power States              : On,", shown)
        self.assertEqual(exchanges, [DISCOVERY, SYSTEM, POWER_ASSOCIATIONS, WALK])

    def test_discovery_gives_back_the_conformance_records_it_leaves(self):
        with open(DESKTOP, encoding="utf-8") as f:
            root = json.load(f)
        records = root["namespaces"]["root/interop"]["CIM_ElementConformsToProfile"]
        for i in range(300):
            extra = copy.deepcopy(records[-1])
            extra["ConformantStandard"]["keys"]["InstanceID"] = "DASHSIM:Extra:%d" % i
            records.append(extra)
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        fixture = os.path.join(tmp.name, "many-profiles.json")
        with open(fixture, "w", encoding="utf-8") as f:
            json.dump(root, f)
        port, log = self.start(fixture=fixture)
        status, exchanges = self.text(port, log, "-t", "computersystem[0]", "power", "status")
        self.assertEqual(status.strip(), "Power state   : On")
        self.assertEqual(exchanges, [DISCOVERY, ("Release", "CIM_ElementConformsToProfile"), SYSTEM,
                                     POWER_ASSOCIATIONS])

    def test_listings_cost_the_same_for_more_accounts(self):
        port, log = self.start()
        listing = [DISCOVERY, ("Enumerate", "CIM_Account"), ("Enumerate", "CIM_AssignedIdentity"),
                   ("Enumerate", "CIM_MemberOfCollection"), ("Enumerate", "CIM_Role")]
        before, exchanges = self.text(port, log, "enumerate", "user")
        self.assertEqual(exchanges, listing)
        for name in ("carol", "dave"):
            self.text(port, log, "-t", "computersystem[0]", "user", "add", name, "Pass-" + name)
        self.text(port, log, "-t", "user[3]", "assignroles", "ReadOnly")
        log.new_exchanges()
        after, exchanges = self.text(port, log, "enumerate", "user")
        self.assertEqual(exchanges, listing)
        self.assertEqual(after.count("\nUser Instance "), 4)
        self.assertTrue(after.startswith(before))
        self.assertIn("User id                     : dave\n", after)
        self.assertIn("Associated Role(s)          : ReadOnly\n", after)
        roles, exchanges = self.text(port, log, "enumerate", "role")
        self.assertIn("Role Name                   : Operator\n", roles)
        self.assertEqual(exchanges, [DISCOVERY, ("Enumerate", "CIM_Role"), ("Enumerate", "CIM_MemberOfCollection"),
                                     ("Enumerate", "CIM_Privilege")])

    def test_a_thousand_accounts_are_listed_from_whole_tables(self):
        # Each reply is held to the envelope the client allows: the association tables need fewer than the 250
        # items a reply may hold (one Enumerate answered with wsman:EncodingLimit, then as many per Pull as fit);
        # or a controller that ignores the limits sends every table in one reply.
        users_listing = ["CIM_Account", "CIM_AssignedIdentity", "CIM_MemberOfCollection", "CIM_Role"]
        roles_listing = ["CIM_Role", "CIM_MemberOfCollection", "CIM_Privilege"]
        rows = [{"name": "held to the envelope", "options": (), "enumerates": 2, "pulls": 9 + 9 + 17 + 9},
                {"name": "every item in one reply", "options": ("--misreply", "*/Enumerate=all-items"),
                 "enumerates": 1, "pulls": 0}]
        for row in rows:
            with self.subTest(row["name"]):
                port, log = self.start("--extra-accounts", "1000", *row["options"])
                users, exchanges = self.text(port, log, "enumerate", "user")
                self.assertEqual(users.count("\nUser Instance "), 1002)
                self.assertEqual(users.count("Associated Role(s)          : ReadOnly\n"), 1000)
                self.assertIn("User id                     : bench999\n", users)
                self.check_table_reads(exchanges, users_listing, row)
                roles, exchanges = self.text(port, log, "enumerate", "role")
                self.assertEqual(roles.count("\nRole Instance "), 1003)
                self.assertIn("Role Name                   : Bench999\n", roles)
                self.check_table_reads(exchanges, roles_listing, row)

    def test_pulls_grow_back_after_a_refused_reply(self):
        # 250 association items do not fit the envelope, 125 leave a third of it empty: after the refusal the
        # Pulls ask for as many as fit again, within a fifth of the fewest exchanges the items need.
        port, log = self.start("--extra-accounts", "1000")
        users = run(*login_options(port), "enumerate", "user")
        self.assertEqual(users.stdout.count("\nUser Instance "), 1002)
        blocks = log.new_blocks()
        self.assertGreater(sum(1 for _request, reply in blocks if "EncodingLimit" in reply), 0)
        self.assertLessEqual(len(blocks), 1.2 * fullest_exchanges(blocks))

    def test_no_listing_sends_a_request_twice(self):
        # One simulator for every target: the listings only read.
        port, log = self.start()
        document = self.json(port, log, None, "enumerate", "all")[0]
        targets = [key for key in document if key != "logentry"]
        self.assertGreater(len(targets), 40)
        for target in targets:
            with self.subTest(target):
                request = {**login_json(port), "Commands": ["enumerate", target]}
                run("-jdo", stdin=json.dumps(request) + "\n")
                blocks = log.new_blocks()
                self.assertTrue(blocks)
                self.assertEqual(repeated(blocks), [])

    def test_no_show_sends_a_request_twice(self):
        # Each target's first instance, shown once; a target without instances answers with one read or none.
        port, log = self.start()
        document = self.json(port, log, None, "enumerate", "all")[0]
        targets = [key for key in document if key != "logentry"] + ["recordlog", "logentry"]
        for target in targets:
            with self.subTest(target):
                request = {**login_json(port), "t": target + "[0]", "Commands": ["show"]}
                run("-jdo", stdin=json.dumps(request) + "\n")
                self.assertEqual(repeated(log.new_blocks()), [])
                run(*login_options(port), "-t", target + "[0]", "show")
                self.assertEqual(repeated(log.new_blocks()), [])

    def test_a_change_reads_what_it_checks_once(self):
        # Each change against a system of its own. What it reads to check the change (the states a service accepts,
        # the role's privileges and those the system offers, the boot order it rewrites) is read once; a job is read
        # until it ends, so only its polls repeat.
        changes = [("usbredirection[0]", "activate"), ("usbredirection[0]", "disable"),
                   ("textredirection[0]", "activate"), ("textredirection[0]", "disable"),
                   ("role[1]", "addpermission", "write,Operator"), ("role[1]", "removepermission", "read,*"),
                   ("bootconfig[0]", "changebootorder", "2", "0")]
        for target, *words in changes:
            with self.subTest(target=target, words=words):
                port, log = self.start()
                result = run(*login_options(port), "-t", target, *words)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                blocks = log.new_blocks()
                again = [request for request in repeated(blocks) if request != ("Get", "CIM_ConcreteJob")]
                self.assertEqual(again, [])
        # A static role is refused from its own record: its privileges are not read for that.
        port, log = self.start()
        result = run(*login_options(port), "-t", "role[0]", "setpermission", "read,*")
        self.assertEqual(result.returncode, 255, result.stdout)
        self.assertIn("Modification to this role is not permitted", result.stdout + result.stderr)
        self.assertEqual(log.new_exchanges(), [DISCOVERY, ("Enumerate", "CIM_Role")])

    def check_table_reads(self, exchanges, classes, row):
        """Discovery, then each class read whole: at most `enumerates` Enumerates of each, `pulls` Pulls in all,
        and no walk."""
        self.assertEqual(exchanges[0], DISCOVERY)
        rest = exchanges[1:]
        self.assertEqual(rest.count(WALK), 0)
        self.assertEqual(sorted({resource for _action, resource in rest}), sorted(classes))
        for name in classes:
            self.assertLessEqual(rest.count(("Enumerate", name)), row["enumerates"], name)
        self.assertLessEqual(sum(1 for action, _ in rest if action == "Pull"), row["pulls"])

    def test_refused_bulk_form_gives_the_same_listings_through_walks(self):
        port, log = self.start()
        expected = {words: self.text(port, log, *words)[0] for words in (("enumerate", "user"),
                                                                          ("enumerate", "role"))}
        document, _ = self.json(port, log, None, "enumerate", "role")
        refusing, refusing_log = self.start("--association-filter-only")
        users, exchanges = self.text(refusing, refusing_log, "enumerate", "user")
        self.assertEqual(users, expected[("enumerate", "user")])
        # The refused enumeration, then an identity walk and a role walk from each of the two accounts.
        self.assertEqual(exchanges, [DISCOVERY, ("Enumerate", "CIM_Account"), ("Enumerate", "CIM_AssignedIdentity")]
                         + [WALK] * 4)
        roles, exchanges = self.text(refusing, refusing_log, "enumerate", "role")
        self.assertEqual(roles, expected[("enumerate", "role")])
        self.assertEqual(exchanges, [DISCOVERY, ("Enumerate", "CIM_Role"), ("Enumerate", "CIM_MemberOfCollection")]
                         + [WALK] * 3)
        self.assertEqual(self.json(refusing, refusing_log, None, "enumerate", "role")[0], document)


if __name__ == "__main__":
    unittest.main()
