"""Accounts and roles against the simulator: listings, the user and role targets, target-path errors."""
import json
import os
import re
import tempfile
import unittest

from dashsim_run import login_json, login_options, simulator
from vantrel_run import run


NO_SUCH_QUALIFIER = "Error: Role does not have this qualifier. Provide a valid permission for this role\n"
NOT_OFFERED = "Error: Activity not supported for the specified qualifier. Provide valid permission.\n"


class AccountsTest(unittest.TestCase):
    def vantrel(self, port, *words):
        return run(*login_options(port), *words)

    def test_enumerate_lists_accounts_and_roles_as_text_and_json(self):
        with simulator() as port:
            users = self.vantrel(port, "enumerate", "user")
            self.assertEqual(users.returncode, 0, users.stderr)
            self.assertIn("\nUser Instance 0\n", users.stdout)
            self.assertIn("User id                     : admin\n", users.stdout)
            self.assertIn("Associated Role(s)          : Operator\n", users.stdout)
            roles = self.vantrel(port, "enumerate", "role")
            self.assertEqual(roles.returncode, 0, roles.stderr)
            self.assertEqual(roles.stdout.count("\nRole Instance "), 3)
            self.assertIn("Role Name                   : ReadOnly\n", roles.stdout)

            document = json.loads(run("-jdo", stdin=json.dumps(
                {"h": "127.0.0.1", "p": str(port), "S": "http", "u": "admin", "P": "Secret123",
                 "Commands": ["enumerate", "user"]}) + "\n").stdout)
            self.assertEqual(document["@odata.id"], "/DASH/v1/AccountService/ManagerAccountCollection")
            self.assertNotIn("Description", document)
            self.assertEqual([m["UserId"] for m in document["Members"]], ["admin", "operator"])
            self.assertEqual([m["InstanceNumber"] for m in document["Members"]], [0, 1])
            self.assertEqual(document["Members"][0]["AssociatedRoles"], ["Administrator"])
            self.assertEqual(document["Members"][0]["OrganizationName"], "N/A")

    def test_user_changes_are_read_back(self):
        with simulator("--job-polls", "1") as port:
            cases = [
                (["-t", "user[1]", "assignroles", "ReadOnly"], "Roles assigned Successfully"),
                (["-t", "user[1]", "removeroles", "Operator"], "Roles removed Successfully"),
                (["-t", "user[1]", "disable"], "User Disabled Successfully"),
                (["-t", "user[1]", "changepassword", "N3w-Secret"], "User password changed Successfully"),
            ]
            for words, message in cases:
                with self.subTest(words=words):
                    result = self.vantrel(port, *words)
                    self.assertEqual((result.returncode, result.stdout.strip()), (0, message), result.stderr)
            shown = self.vantrel(port, "-t", "user[1]", "show")
            self.assertIn("Associated Role(s)          : ReadOnly\n", shown.stdout)
            self.assertIn("Enabled State               : Disabled\n", shown.stdout)
            enabled = self.vantrel(port, "-t", "user[1]", "enable")
            self.assertEqual(enabled.stdout.strip(), "User Enabled Successfully")
            self.assertIn("Enabled State               : Enabled\n",
                          self.vantrel(port, "-t", "user[1]", "show").stdout)

            deleted = self.vantrel(port, "-t", "user[1]", "delete")
            self.assertEqual(deleted.stdout.strip(), "User Deleted Successfully")
            self.assertNotIn("operator", self.vantrel(port, "enumerate", "user").stdout)

    def test_refused_user_commands(self):
        with simulator() as port:
            unknown_role = self.vantrel(port, "-v", "1", "-t", "user[0]", "assignroles", "Nobody")
            self.assertEqual(unknown_role.returncode, 255)
            self.assertIn("Error: Assigning Roles\n", unknown_role.stderr)
            self.assertIn("Invalid Role name", unknown_role.stderr)
            missing = self.vantrel(port, "-t", "user[0]", "changepassword")
            self.assertEqual((missing.returncode, missing.stderr), (255, "Invalid arguments.\n"))
            wrong_case = self.vantrel(port, "-t", "user[0]", "Enable")
            self.assertEqual(wrong_case.stderr, "Invalid command 'Enable'\n")

    def test_role_show_and_permissions(self):
        with simulator() as port:
            shown = self.vantrel(port, "-t", "role[1]", "SHOW")
            self.assertEqual(shown.returncode, 0, shown.stderr)
            self.assertIn("\nRole Instance 1\nRole Name                   : Operator\n", shown.stdout)
            listed = self.vantrel(port, "-t", "role[1]", "listpermission")
            self.assertEqual(listed.stdout.strip("\n"), "\tAdministrator rights\n\tOperator rights\n\tReadOnly rights")
            static = self.vantrel(port, "-t", "role[0]", "setpermission", "read,*")
            self.assertEqual(static.stderr, "Error: Modification to this role is not permitted\n")
            for word, message in [("Read,*", "Error: Invalid activity. Use: create|delete|detect|read|write|execute|other"),
                                  ("read,", "Error: Qualifier missing, should be specified, separated by comma in the permission"),
                                  ("read", "Error: Qualifier missing, should be specified, separated by comma in the permission")]:
                with self.subTest(word=word):
                    result = self.vantrel(port, "-t", "role[1]", "addpermission", word)
                    self.assertEqual((result.returncode, result.stderr), (255, message + "\n"))
            for word in ("create,*", "read,CIM_Account"):
                with self.subTest(removed=word):
                    removed = self.vantrel(port, "-t", "role[1]", "removepermission", word)
                    self.assertEqual((removed.returncode, removed.stderr), (255, NO_SUCH_QUALIFIER))

    def test_permission_no_privilege_offers_is_refused_with_its_advice_first(self):
        with simulator() as port:
            before = self.privileges_of(port, "role[1]")
            refused = self.vantrel(port, "-t", "role[1]", "addpermission", "read,CIM_NoSuchClass")
            self.assertEqual((refused.returncode, refused.stderr),
                             (255, NOT_OFFERED + "Error: Modifying role permissions\nReason: Modify Role failed\n"))
            verbose = self.vantrel(port, "-v", "1", "-t", "role[1]", "addpermission", "read,CIM_NoSuchClass")
            self.assertEqual(verbose.returncode, 255)
            self.assertIn(NOT_OFFERED + "Error: Modifying role permissions\nReason: Modify Role failed\nError: Modify Role failed\n", verbose.stderr)
            document = run("-jdo", stdin=json.dumps(dict(login_json(port), t="role[1]",
                                                         Commands=["addpermission", "read,CIM_NoSuchClass"])) + "\n")
            self.assertEqual(document.stderr, NOT_OFFERED)
            self.assertEqual(json.loads(document.stdout)["ErrorMessage"], "Error: Modifying role permissions")
            self.assertEqual(self.privileges_of(port, "role[1]"), before)

    def privileges_of(self, port, role):
        shown = self.vantrel(port, "-t", role, "show")
        self.assertEqual(shown.returncode, 0, shown.stderr)
        line = next(l for l in shown.stdout.splitlines() if l.startswith("Privileges "))
        return [p.strip() for p in line.split(":", 1)[1].split(",") if p.strip()]

    def test_permission_changes_are_read_back(self):
        with simulator() as port:
            self.assertEqual(self.privileges_of(port, "role[1]"), ["DASHSIM:Privilege:Operator"])
            for words in (["setpermission", "read,*"], ["addpermission", "write,*"]):
                with self.subTest(words=words):
                    before = self.privileges_of(port, "role[1]")
                    result = self.vantrel(port, "-t", "role[1]", *words)
                    self.assertEqual((result.returncode, result.stdout.strip()),
                                     (0, "Assigned permission Successfully"), result.stderr)
                    after = self.privileges_of(port, "role[1]")
                    self.assertTrue(after)
                    self.assertNotEqual(after, before)
            self.assertEqual(self.privileges_of(port, "role[2]"), ["DASHSIM:Privilege:ReadOnly"])

    def granted(self, port, role):
        """The role's privileges read back from the system: for each, its
        "activity:qualifier" pairs; sorted, as the order says nothing."""
        privileges = []
        for instance_id in self.privileges_of(port, role):
            shown = self.vantrel(port, "raw", "gi", "CIM_Privilege?InstanceID=" + instance_id)
            self.assertEqual(shown.returncode, 0, shown.stderr)
            lists = dict(re.findall(r"\t(Activities|ActivityQualifiers) += (.*)\n", shown.stdout))
            pairs = zip(lists["Activities"].split(), lists["ActivityQualifiers"].split())
            privileges.append(["%s:%s" % pair for pair in pairs])
        return sorted(privileges)

    def test_permission_changes_grant_exactly_the_named_permissions(self):
        # The desktop offers bundles (Administrator rights: activities 1-7 on
        # "*"; Operator rights: 5-7); a word takes its one permission alone.
        cases = [
            ("set on ReadOnly", "role[2]", ["-t", "role[2]", "setpermission", "read,*"], None, [["5:*"]]),
            ("add by a bundle's name", "role[1]", ["-t", "role[1]", "addpermission", "write,Operator"], None,
             [["5:*", "6:*", "7:*"], ["6:Operator"]]),
            ("remove what was added", "role[1]", ["-t", "role[1]", "removepermission", "write,Operator"], None,
             [["5:*", "6:*", "7:*"]]),
            ("remove out of a bundle", "role[1]", ["-t", "role[1]", "removepermission", "read,*"], None,
             [["6:*", "7:*"]]),
            ("menu append", "role[2]", ["roles", "manage"], "2\n2\n1\nexecute,*\nn\n", [["5:*"], ["7:*"]]),
            ("menu re-assign", "role[2]", ["roles", "manage"], "2\n2\n2\nother,* delete,*\nn\n",
             [["1:*"], ["3:*"]]),
        ]
        with simulator() as port:
            for name, role, words, typed, expected in cases:
                with self.subTest(name):
                    result = run(*login_options(port), *words, stdin=typed or "")
                    self.assertEqual(result.returncode, 0, result.stderr)
                    self.assertIn("Assigned permission Successfully", result.stdout)
                    self.assertEqual(self.granted(port, role), expected)
            self.assertEqual(self.granted(port, "role[0]"), [["%d:*" % a for a in range(1, 8)]])

    def test_addpermission_keeps_the_privileges_the_role_had(self):
        with simulator() as port:
            self.vantrel(port, "-t", "role[1]", "addpermission", "write,*")
            self.assertEqual(len(self.privileges_of(port, "role[1]")), 2)

    def test_removepermission_takes_out_that_permission_alone(self):
        with simulator() as port:
            removed = self.vantrel(port, "-t", "role[1]", "removepermission", "read,*")
            self.assertEqual((removed.returncode, removed.stdout.strip()),
                             (0, "Assigned permission Successfully"), removed.stderr)
            privileges = self.privileges_of(port, "role[1]")
            self.assertEqual(len(privileges), 1)
            self.assertNotEqual(privileges, ["DASHSIM:Privilege:Operator"])
            again = self.vantrel(port, "-t", "role[1]", "removepermission", "read,*")
            self.assertEqual((again.returncode, again.stderr), (255, NO_SUCH_QUALIFIER))
            kept = self.vantrel(port, "-t", "role[1]", "removepermission", "write,*")
            self.assertEqual((kept.returncode, kept.stdout.strip()),
                             (0, "Assigned permission Successfully"), kept.stderr)
            self.assertEqual(self.privileges_of(port, "role[2]"), ["DASHSIM:Privilege:ReadOnly"])

    def test_target_path_errors(self):
        with simulator() as port:
            cases = [
                (["-t", "user", "show"], "Invalid instance number in 'user'\n"),
                (["-t", "user[9]", "show"], "No matching instance found in 'user[9]'\n"),
                (["-t", "user[0]/role[0]", "show"], "Invalid target path at 'role[0]'\n"),
                (["-t", "user[0]/role", "show"], "Invalid instance number in 'role'\n"),
                (["enumerate"], "Error: enumerate needs to be followed by the target\nExample: enumerate computersystem\n"),
                (["enumerate", "users"], "Error: Invalid request to enumerate 'users'\n"),
            ]
            for words, error in cases:
                with self.subTest(words=words):
                    result = self.vantrel(port, *words)
                    self.assertEqual((result.returncode, result.stderr), (255, error))
            help_only = self.vantrel(port, "-t", "role[0]")
            self.assertEqual(help_only.returncode, 255)
            self.assertIn("Allowed commands", help_only.stdout)



class SecretsStayOutOfDumpsTest(unittest.TestCase):
    """A password given on the command line never shows in the request dump, the debug file or the log."""

    PASSWORD = "N3w-Secret"

    def assertNoPassword(self, text, where):
        hex_form = self.PASSWORD.encode().hex()
        self.assertNotIn(self.PASSWORD, text, where)
        self.assertNotIn(hex_form, text.lower(), where)

    def test_changepassword_dump_and_debug_file(self):
        with tempfile.TemporaryDirectory() as tmp, simulator() as port:
            debug = os.path.join(tmp, "debug.txt")
            result = run(*login_options(port), "-v", "2", "-o", debug, "-t", "user[1]", "changepassword",
                         self.PASSWORD)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertIn("UserPassword", result.stdout)      # the request is dumped, its value masked
            self.assertNoPassword(result.stdout + result.stderr, "-v 2 output")
            with open(debug, encoding="utf-8", errors="replace") as f:
                dumped = f.read()
            self.assertIn("UserPassword", dumped)
            self.assertNoPassword(dumped, "debug file")

    def test_checkconnection_log_masks_password_words(self):
        with tempfile.TemporaryDirectory() as tmp, simulator() as port:
            log = os.path.join(tmp, "log.txt")
            request = {**login_json(port), "Commands": ["checkconnection", "changepassword", self.PASSWORD]}
            result = run("-jdo", stdin=json.dumps(request) + "\n", env={"VANTREL_DEBUG_OUTPUT": log})
            self.assertNotEqual(result.returncode, 0)
            with open(log, encoding="utf-8", errors="replace") as f:
                logged = f.read()
            self.assertIn("'checkconnection' 'changepassword' '********'", logged)
            self.assertNoPassword(logged, "log")


if __name__ == "__main__":
    unittest.main()
