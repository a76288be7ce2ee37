"""Every join follows one rule: a reference joins the one listed instance its keys name. A system that refuses to
filter an association has it computed from its class and shows what a clean system shows; a reference that names no
listed instance (a key left out, a wrong value, a value in another letter case, no key at all, a key given twice
with two values) or several (only keys every instance shares) fails the command with its reason, in text and JSON,
and is never sent."""
import concurrent.futures
import json
import os
import re
import tempfile
import unittest

from dashsim_run import DESKTOP, simulator
from test_enumerate_all import exchanges
from test_indented_replies import WORKERS, answer, switch_faults

REFUSED = "wsen:FilterDialectRequestedUnavailable"


def assert_unnamed(case, result, class_name):
    code, output, errors = result
    case.assertEqual(code, 255, "%s\n%s" % (output, errors))
    case.assertIn("a reference names no instance of " + class_name, output + errors)


class RefusedFilterTest(unittest.TestCase):
    """An association the system refuses to filter, computed from its class, gives a user's roles as a clean
    system does."""
    CASES = [(form, ("-t", "computersystem[0]/user[%d]" % user, "show")) for form in ("text", "json")
             for user in (0, 1)]

    def test_a_computed_association_gives_the_clean_roles(self):
        with simulator() as port:
            clean = {case: answer(port, *case) for case in self.CASES}
            self.assertIn("Associated Role(s)          : Operator", clean[self.CASES[1]][1])
            for name in ("CIM_MemberOfCollection", "CIM_Role"):
                switch_faults(port, {"fault-on": [name + "/AssociationFilter=" + REFUSED]})
                for case in self.CASES:
                    with self.subTest(refused=name, case=case):
                        self.assertEqual(answer(port, *case), clean[case])


class UnnamedReferenceTest(unittest.TestCase):
    """The references to one class rewritten so that they name no listed instance: every join that follows them
    fails with the reason naming that class."""
    JOINS = {
        "CIM_Role": [(form, ("enumerate", "role")) for form in ("text", "json")],
        "CIM_Account": [(form, ("enumerate", "user")) for form in ("text", "json")],
        "CIM_ComputerSystem": [(form, ("-t", "computersystem[0]", "power", "status")) for form in ("text", "json")] +
                              [("text", ("-t", "computersystem[0]", "show")),
                               ("json", ("enumerate", "computersystem"))],
    }
    # A key given twice with two instances' values names neither (never the one whose value comes last).
    KINDS = ("references-keyless", "references-drop-key", "references-wrong-value", "references-other-case",
             "references-shared-keys", "references-duplicate-key")

    def test_a_reference_that_names_no_listed_instance_fails_the_join(self):
        with simulator() as port, concurrent.futures.ThreadPoolExecutor(WORKERS) as pool:
            for name, cases in self.JOINS.items():
                clean = list(pool.map(lambda case: answer(port, *case), cases))
                self.assertEqual([result[0] for result in clean], [0] * len(cases), clean)
                for kind in self.KINDS:
                    switch_faults(port, {"misreply": [name + "/*=" + kind]})
                    for case, result in zip(cases, pool.map(lambda case: answer(port, *case), cases)):
                        with self.subTest(misreplied=name, kind=kind, case=case):
                            assert_unnamed(self, result, name)
                switch_faults(port, {})

    # A reference read at (the system's own answer, not a listing, tells what it names): a boot source the system
    # has no instance of at the reference a configuration's order holds is no source the configuration lacks, and a
    # subscription whose handler names nothing is not one without a destination (nor left out of enumerate all).
    READ_AT = {"CIM_BootSourceSetting": [(form, ("enumerate", "bootconfig")) for form in ("text", "json")] +
                                        [("json", ("enumerate", "all"))],
               "CIM_ListenerDestinationWSManagement": [("text", ("enumerate", "indicationsubscription")),
                                                       ("json", ("-t", "indicationsubscription[0]", "show")),
                                                       ("text", ("enumerate", "all"))]}

    def test_a_reference_read_at_that_names_nothing_fails_the_read(self):
        with simulator() as port, concurrent.futures.ThreadPoolExecutor(WORKERS) as pool:
            for name, cases in self.READ_AT.items():
                for kind in ("references-wrong-value", "references-other-case", "references-keyless"):
                    switch_faults(port, {"misreply": [name + "/*=" + kind]})
                    for case, result in zip(cases, pool.map(lambda case: answer(port, *case), cases)):
                        with self.subTest(misreplied=name, kind=kind, case=case):
                            assert_unnamed(self, result, name)

    def test_identity_references_join_where_the_assignments_name_an_identity(self):
        """The identities' references in both associations rewritten alike. The listing reads no identity (none
        is shown): references that still agree name the identities the assignments name and give the clean
        roles; references that keep no key that tells the identities apart name none and fail the join."""
        cases = [(form, ("enumerate", "user")) for form in ("text", "json")]
        kinds = {"references-wrong-value": False, "references-other-case": False, "references-keyless": True,
                 "references-shared-keys": True, "references-duplicate-key": True}
        with simulator() as port:
            clean = {case: answer(port, *case) for case in cases}
            for kind, fails in kinds.items():
                switch_faults(port, {"misreply": ["CIM_Identity/*=" + kind]})
                for case in cases:
                    with self.subTest(kind=kind, case=case):
                        if fails:
                            assert_unnamed(self, answer(port, *case), "CIM_Identity")
                        else:
                            self.assertEqual(answer(port, *case), clean[case])

    # A change that sends a whole list (AssignRoles): what is held that could not be read (a reference naming
    # nothing, a walk faulted) must not be taken for none, which would strip it.
    CHANGES = [("CIM_Role", "computersystem[0]/user[1]", ("assignroles", "ReadOnly"), "AssignRoles"),
               ("CIM_Role", "computersystem[0]/user[1]", ("removeroles", "Administrator"), "AssignRoles")]

    def test_a_list_change_sends_nothing_when_what_is_held_cannot_be_read(self):
        for name, target, words, method in self.CHANGES:
            setups = {"references named nothing": {"fault-on": ["*/AssociationFilter=" + REFUSED],
                                                   "misreply": [name + "/*=references-wrong-value"]},
                      "walk faulted": {"fault-on": ["CIM_MemberOfCollection/Enumerate"]}}
            shown = ("text", ("-t", target, "show"))
            for setup, switches in setups.items():
                for form in ("text", "json"):
                    with self.subTest(setup=setup, words=words, form=form), tempfile.TemporaryDirectory() as tmp:
                        log = os.path.join(tmp, "requests.log")
                        with simulator("--log", log) as port:
                            before = answer(port, *shown)
                            switch_faults(port, switches)
                            code, output, errors = answer(port, form, ("-t", target) + words)
                            switch_faults(port, {})
                            self.assertEqual(answer(port, *shown), before)
                        self.assertEqual(code, 255, output + errors)
                        self.assertNotIn("Successfully", output + errors)
                        self.assertLessEqual((output + errors).count("ErrorCode"), 1, output)
                        with open(log, encoding="utf-8") as f:
                            self.assertNotRegex(f.read(), r"Action[^>]*>[^<]*/%s<" % method)

    # With every association filter refused the client computes the walks: an end it reads that names nothing
    # fails the walk rather than drop its row.
    COMPUTED = {
        "CIM_Identity": [(form, ("-t", "computersystem[0]/user[1]", "show")) for form in ("text", "json")],
        "CIM_Role": [("text", ("-t", "role[1]", "show")), ("json", ("-t", "computersystem[0]/user[0]", "show"))],
        "CIM_Account": [("text", ("-t", "computersystem[0]/user[1]", "show"))],
        "CIM_ComputerSystem": [("json", ("-t", "computersystem[0]", "show"))],
    }

    def test_a_computed_walk_fails_on_an_end_that_names_nothing(self):
        refused = ["*/AssociationFilter=" + REFUSED]
        with simulator() as port, concurrent.futures.ThreadPoolExecutor(WORKERS) as pool:
            for name, cases in self.COMPUTED.items():
                for kind in ("references-wrong-value", "references-shared-keys"):
                    switch_faults(port, {"fault-on": refused, "misreply": [name + "/*=" + kind]})
                    for case, result in zip(cases, pool.map(lambda case: answer(port, *case), cases)):
                        with self.subTest(misreplied=name, kind=kind, case=case):
                            assert_unnamed(self, result, name)

    def test_items_known_by_their_properties_join_by_unique_keys_only(self):
        """Items whose own references carry no keys: a reference whose keys one item's properties hold joins it;
        one whose keys every item holds names none."""
        cases = {"CIM_Role": ("json", ("enumerate", "role")), "CIM_Account": ("json", ("enumerate", "user"))}
        with simulator() as port:
            for name, case in cases.items():
                clean = answer(port, *case)
                keyless = name + "/*=namespace-selector-only"
                switch_faults(port, {"misreply": [keyless, name + "/*=references-drop-key"]})
                with self.subTest(misreplied=name, kind="references-drop-key"):
                    self.assertEqual(answer(port, *case), clean)
                switch_faults(port, {"misreply": [keyless, name + "/*=references-shared-keys"]})
                with self.subTest(misreplied=name, kind="references-shared-keys"):
                    assert_unnamed(self, answer(port, *case), name)
                switch_faults(port, {})


class AccountsWithoutIdentitiesTest(unittest.TestCase):
    """A system whose accounts have no identities (none listed, or no identity class at all) lists them without
    roles and succeeds: no identity to join is not a failure."""

    def fixture(self, folder, without_class):
        with open(DESKTOP) as f:
            data = json.load(f)
        cimv2 = data["namespaces"]["root/cimv2"]
        cimv2["CIM_AssignedIdentity"] = []
        cimv2["CIM_MemberOfCollection"] = [link for link in cimv2["CIM_MemberOfCollection"]
                                           if link["Member"]["class"] != "CIM_Identity"]
        cimv2["CIM_Identity"] = []
        if without_class:
            del cimv2["CIM_Identity"], data["classes"]["CIM_Identity"]
        path = os.path.join(folder, "fixture.json")
        with open(path, "w") as f:
            json.dump(data, f)
        return path

    def test_accounts_without_identities_are_listed_without_roles(self):
        for without_class in (False, True):
            with tempfile.TemporaryDirectory() as tmp, simulator(fixture=self.fixture(tmp, without_class)) as port:
                for form, words in [(form, ("enumerate", "user")) for form in ("text", "json")] + [
                        ("text", ("-t", "computersystem[0]/user[1]", "show"))]:
                    with self.subTest(without_class=without_class, form=form, words=words):
                        code, output, errors = answer(port, form, words)
                        self.assertEqual(code, 0, output + errors)
                        self.assertIn("operator", output)
                        self.assertNotIn("Associated Role", output)
                        if form == "json":
                            members = json.loads(output)["Members"]
                            self.assertEqual([member["AssociatedRoles"] for member in members], ["N/A", "N/A"])


class IdentityListingRefusedTest(unittest.TestCase):
    """A system that refuses to list its identities but serves the associations that name them: the account
    listing meets those associations at the identities their references name and reads no identity itself, so
    every account is listed with its roles and the command succeeds, alone and within enumerate all."""
    FAULTS = ("wsa:ActionNotSupported", "wsman:InternalError", "wsman:AccessDenied")
    CASES = [(form, ("enumerate", "user")) for form in ("text", "json")] + [
        ("text", ("-t", "computersystem[0]/user[1]", "show"))]

    def test_every_account_is_listed_with_its_roles(self):
        with simulator() as port:
            clean = {case: answer(port, *case) for case in self.CASES}
            members = json.loads(clean[("json", ("enumerate", "user"))][1])["Members"]
            self.assertEqual([member["AssociatedRoles"] for member in members], [["Administrator"], ["Operator"]])
            users = json.loads(answer(port, "json", ("enumerate", "all"))[1])["user"]
            for fault in self.FAULTS:
                switch_faults(port, {"fault-on": ["CIM_Identity/PlainEnumerate=" + fault]})
                for case in self.CASES:
                    with self.subTest(fault=fault, case=case):
                        self.assertEqual(answer(port, *case), clean[case])
                with self.subTest(fault=fault, case="enumerate all"):
                    code, output, errors = answer(port, "json", ("enumerate", "all"))
                    self.assertEqual(json.loads(output)["user"], users, errors)
                    self.assertEqual(code, 0, errors)


class IdentityOfNoAccountTest(unittest.TestCase):
    """An identity assigned to an element that is no account (here the computer system), its reference holding no
    key: the account listing never follows it, so it lists every account with its roles and succeeds, alone and
    within enumerate all, as before the joins checked their references."""

    def fixture(self, folder):
        with open(DESKTOP) as f:
            data = json.load(f)
        cimv2 = data["namespaces"]["root/cimv2"]
        system = {"class": "CIM_ComputerSystem", "namespace": "root/cimv2",
                  "keys": {"CreationClassName": "CIM_ComputerSystem", "Name": "DASH-DESKTOP-01"}}
        cimv2["CIM_AssignedIdentity"].append(
            {"IdentityInfo": {"class": "CIM_Identity", "namespace": "root/cimv2", "keys": {}},
             "ManagedElement": system})
        path = os.path.join(folder, "fixture.json")
        with open(path, "w") as f:
            json.dump(data, f)
        return path

    def test_the_accounts_are_listed_with_their_roles(self):
        cases = [(form, ("enumerate", "user")) for form in ("text", "json")]
        with simulator() as port:
            clean = {case: answer(port, *case) for case in cases}
            users = json.loads(answer(port, "json", ("enumerate", "all"))[1])["user"]
        with tempfile.TemporaryDirectory() as tmp, simulator(fixture=self.fixture(tmp)) as port:
            for case in cases:
                with self.subTest(case=case):
                    self.assertEqual(answer(port, *case), clean[case])
            code, output, errors = answer(port, "json", ("enumerate", "all"))
            self.assertEqual(json.loads(output)["user"], users, errors)
            self.assertIn("Administrator", json.dumps(users))


class ComputedJoinSendsNothingUnnamedTest(unittest.TestCase):
    """The client's own association (filters refused) sends no read for a reference without keys and names the
    class it fails to name."""

    def test_no_request_for_a_keyless_reference(self):
        with tempfile.TemporaryDirectory() as tmp:
            log = os.path.join(tmp, "requests.log")
            with simulator("--log", log, "--fault-on", "*/AssociationFilter=" + REFUSED,
                           "--misreply", "CIM_ComputerSystem/*=references-keyless") as port:
                for form in ("text", "json"):
                    with self.subTest(form=form):
                        assert_unnamed(self, answer(port, form, ["-t", "computersystem[0]", "show"]),
                                       "CIM_ComputerSystem")
            with open(log, encoding="utf-8") as f:
                requests = re.findall(r"^=== request \d+.*?(?=^=== reply)", f.read(), flags=re.S | re.M)
        self.assertTrue(requests)
        gets = [request for request in requests if "/transfer/Get<" in request]
        self.assertTrue(all(re.search(r'<wsman:Selector Name="(?!__cimnamespace)', get) for get in gets),
                        [get for get in gets if not re.search(r'<wsman:Selector Name="(?!__cimnamespace)', get)])


class ComputedWalkSendsEachRequestOnceTest(unittest.TestCase):
    """A walk the client computes (every association filter refused) lists the result class once and reads each end
    once, the source included: a show form of one walk shows what a clean system shows and sends no request twice."""
    CASES = [(form, ("-t", target, "show")) for form in ("text", "json")
             for target in ("role[0]", "fan[0]", "asset[1]", "textredirection[0]", "computersystem[0]")]
    PULL = re.compile(r"<wsa:Action[^>]*>[^<]*/Pull</wsa:Action>")
    NAMED = re.compile(r"<wsa:Action[^>]*>[^<]*/(\w+)</wsa:Action>.*?<wsman:ResourceURI[^>]*>[^<]*/(\w+)<", re.S)

    def test_no_request_repeats_inside_a_computed_walk(self):
        with tempfile.TemporaryDirectory() as tmp:
            log = os.path.join(tmp, "requests.log")
            with simulator("--log", log) as port:
                clean = {case: answer(port, *case) for case in self.CASES}
                switch_faults(port, {"fault-on": ["*/AssociationFilter=" + REFUSED]})
                for case in self.CASES:
                    logged = len(exchanges(log))
                    result = answer(port, *case)
                    sent = [envelope for envelope in exchanges(log)[logged:] if not self.PULL.search(envelope)]
                    with self.subTest(case=case):
                        self.assertEqual(result, clean[case])
                        self.assertTrue(any("cimbinding/associationFilter" in envelope for envelope in sent),
                                        "no association asked")
                        repeated = [" ".join(self.NAMED.search(envelope).groups()) for number, envelope in
                                    enumerate(sent) if envelope in sent[:number]]
                        self.assertEqual(repeated, [])


if __name__ == "__main__":
    unittest.main()
