"""Replies as controllers lay them out: the same system answering indented (white space between elements) and
in one line gives every listing the same, in text and JSON; items whose endpoint references carry no key
selectors are all listed, none taken for a copy of another; and such a reference is joined to no instance but
the one its keys name: every association walk and join reads what a clean system gives, or fails with its
reason, never another instance's data."""
import concurrent.futures
import json
import os
import re
import tempfile
import unittest

from dashsim_run import login_json, login_options, simulator, switch_faults
from vantrel_run import run

# Each system listens on its own port, which the listings may name.
PORT = re.compile(r"127\.0\.0\.1:\d+")
WORKERS = max(4, 2 * (os.cpu_count() or 1))


def answer(port, form, words, env=None):
    """(exit code, output, errors) of one command in text or JSON, the system's port written as PORT."""
    if form == "json":
        target = words[1] if words[0] == "-t" else None
        request = {**login_json(port), "Commands": list(words[2:] if target else words)}
        if target:
            request["t"] = target
        result = run("-jdo", stdin=json.dumps(request) + "\n", env=env, timeout=120)
    else:
        result = run(*login_options(port), *words, env=env, timeout=120)
    return result.returncode, PORT.sub("PORT", result.stdout), PORT.sub("PORT", result.stderr)


class IndentedRepliesTest(unittest.TestCase):
    def test_every_listing_reads_the_same_from_an_indented_reply(self):
        with simulator() as compact, simulator("--indent") as indented:
            _code, listing, _errors = answer(compact, "json", ["enumerate", "all"])
            targets = list(json.loads(listing))
            self.assertGreater(len(targets), 40)
            commands = [("enumerate", "all")]
            for target in targets:
                commands += [("enumerate", target), ("-t", target + "[0]", "show")]
            cases = [(form, words) for words in commands for form in ("text", "json")]
            with concurrent.futures.ThreadPoolExecutor(WORKERS) as pool:
                both = {case: (pool.submit(answer, compact, *case), pool.submit(answer, indented, *case))
                        for case in cases}
                results = {case: (one.result(), other.result()) for case, (one, other) in both.items()}
        for (form, words), (one, other) in results.items():
            with self.subTest(form=form, words=" ".join(words)):
                self.assertEqual(other, one)
        # The values that an indented reply used to lose are there in both.
        bios = results[("text", ("-t", "bios[0]", "show"))][1][1]
        self.assertRegex(bios, r"Release Date\s*: \d{4}/\d\d/\d\d \d\d:\d\d:\d\d\n")
        log = json.loads(results[("json", ("enumerate", "logentry"))][1][1])
        self.assertTrue(log["Members"])
        self.assertEqual(sum(member["CreationTimeStamp"] != "N/A" for member in log["Members"]), 3, log)


class KeylessReferencesTest(unittest.TestCase):
    """A system whose items' references name no instance: every item is its own."""
    COMMANDS = [("text", ("enumerate", "software")), ("json", ("enumerate", "software")),
                ("json", ("enumerate", "all")), ("text", ("-t", "software[4]", "show")),
                ("json", ("-t", "software[3]", "show"))]

    def switch(self, port, switches):
        switch_faults(port, switches)

    def test_items_without_key_selectors_are_all_listed(self):
        with simulator() as port:
            expected = {case: answer(port, *case) for case in self.COMMANDS}
            software = json.loads(expected[("json", ("enumerate", "software"))][1])["Members"]
            self.assertEqual(len(software), 5)
            self.assertEqual(expected[("text", ("-t", "software[4]", "show"))][0], 0)
            for kind in ("no-selectors", "namespace-selector-only"):
                self.switch(port, {"misreply": ["CIM_SoftwareIdentity/*=" + kind]})
                for case in self.COMMANDS:
                    with self.subTest(kind=kind, case=case):
                        result = answer(port, *case)
                        if case[1] == ("enumerate", "all") and result[0] == 255:
                            # Its upgradable software is read through the references of the software.
                            assert_same_or_failed(self, result, expected[case])
                            continue
                        self.assertEqual(self.software_of(case, result), self.software_of(case, expected[case]))
                # Where the class's keys are known, the instances' own keys tell the items apart.
                with tempfile.NamedTemporaryFile("w", suffix=".keys") as keys:
                    keys.write("CIM_SoftwareIdentity: InstanceID\n")
                    keys.flush()
                    case = ("text", ("enumerate", "software"))
                    with self.subTest(kind=kind, keys="InstanceID"):
                        self.assertEqual(answer(port, *case, env={"CIM_CLASS_KEYS_FILE": keys.name}), expected[case])

    @staticmethod
    def software_of(case, result):
        """The result, of `enumerate all` its software section alone: what other sections read through the
        references of the software (which name no instance here) is not this test's matter."""
        if case[1] != ("enumerate", "all"):
            return result
        return result[0], json.loads(result[1])["software"]


def assert_same_or_failed(case, result, clean):
    """The clean result, or a failure that says a reference names no instance."""
    if result == clean:
        return
    code, output, errors = result
    case.assertEqual(code, 255, "%s\n%s" % (output, errors))
    case.assertRegex(output + errors, r"a reference names no instance of \w+")


class KeylessJoinsTest(unittest.TestCase):
    """A reference joins only the instance it names: with the references of one class's items carrying no
    key selector, every walk and join that reaches that class reads what a clean system gives, or the command
    fails with its reason; never another instance's data, never a row silently dropped."""
    JOINS = {
        "CIM_Privilege": [(form, ("enumerate", "role")) for form in ("text", "json")] +
                         [("text", ("-t", "role[0]", "show")), ("text", ("-t", "role[2]", "listpermission"))],
        "CIM_Role": [(form, ("-t", "computersystem[0]/user[1]", "show")) for form in ("text", "json")] +
                    [(form, ("enumerate", "user")) for form in ("text", "json")] +
                    [("text", ("enumerate", "role")), ("json", ("-t", "role[1]", "show"))],
        "CIM_Account": [(form, ("enumerate", "user")) for form in ("text", "json")] +
                       [("text", ("-t", "computersystem[0]/user[1]", "show"))],
        "CIM_Identity": [(form, ("enumerate", "user")) for form in ("text", "json")] +
                        [("json", ("-t", "computersystem[0]/user[0]", "show"))],
        "CIM_ComputerSystem": [(form, ("-t", "computersystem[0]", "show")) for form in ("text", "json")] +
                              [("text", ("-t", "computersystem[0]", "power", "status")),
                               ("text", ("enumerate", "computersystem")), ("text", ("enumerate", "user"))],
        "CIM_SoftwareIdentity": [(form, ("enumerate", "upgradablesoftware")) for form in ("text", "json")],
        "CIM_PhysicalComputerSystemView": [(form, ("enumerate", "physicalcomputersystemview"))
                                           for form in ("text", "json")],
        "CIM_BootConfigSetting": [(form, ("enumerate", "bootconfig")) for form in ("text", "json")],
    }

    def test_a_reference_joins_only_the_instance_it_names(self):
        with simulator() as port:
            commands = sorted({case for cases in self.JOINS.values() for case in cases})
            with concurrent.futures.ThreadPoolExecutor(WORKERS) as pool:
                clean = dict(zip(commands, pool.map(lambda case: answer(port, *case), commands)))
                self.assertEqual(clean[("text", ("enumerate", "role"))][0], 0)
                for kind in ("no-selectors", "namespace-selector-only"):
                    for name, cases in self.JOINS.items():
                        switch_faults(port, {"misreply": [name + "/*=" + kind]})
                        results = dict(zip(cases, pool.map(lambda case: answer(port, *case), cases)))
                        for case, result in results.items():
                            with self.subTest(kind=kind, misreplied=name, case=case):
                                assert_same_or_failed(self, result, clean[case])


class KeylessListingTest(unittest.TestCase):
    """Every class's references without key selectors: each section of `enumerate all` is the clean one, or
    the listing fails with the reason."""

    def test_every_section_reads_clean_or_fails_with_the_reason(self):
        cases = [(form, ("enumerate", "all")) for form in ("text", "json")]
        with simulator() as port:
            with concurrent.futures.ThreadPoolExecutor(WORKERS) as pool:
                clean = dict(zip(cases, pool.map(lambda case: answer(port, *case), cases)))
                for kind in ("no-selectors", "namespace-selector-only"):
                    switch_faults(port, {"misreply": ["*/*=" + kind]})
                    results = dict(zip(cases, pool.map(lambda case: answer(port, *case), cases)))
                    for case, result in results.items():
                        with self.subTest(kind=kind, case=case):
                            assert_same_or_failed(self, result, clean[case])


if __name__ == "__main__":
    unittest.main()
