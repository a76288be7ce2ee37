"""The interactive "account manage" and "roles manage" menus, typed into a real terminal (tmux) against the
simulator: listings, account changes, privilege changes, masked passwords and the end of input at any prompt."""
import os
import shlex
import shutil
import subprocess
import time
import unittest

from dashsim_run import login_options, simulator
from vantrel_run import VANTREL, run

EXIT_MARK = "[menu exit "
WAIT_SECONDS = 30


class Terminal:
    """One vantrel command in a detached tmux session on a private server; keys go in with send-keys, the screen
    comes back with capture-pane (with its scroll-back)."""

    def __init__(self, *args):
        self.server = "vantrel-menus-%d-%d" % (os.getpid(), time.monotonic_ns())
        env = " ".join("%s=%s" % (k, shlex.quote(os.environ[k]))
                       for k in ("VANTREL_REGISTRY_FILE",) if k in os.environ)
        command = "cd %s && env %s %s; echo '%s'$?']'; sleep 600" % (
            shlex.quote(os.path.dirname(VANTREL)), env, " ".join(shlex.quote(a) for a in (VANTREL, *args)),
            EXIT_MARK)
        self.tmux("-f", "/dev/null", "new-session", "-d", "-x", "200", "-y", "50", "-s", "menu", command)
        self.tmux("set-option", "-t", "menu", "history-limit", "50000")

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.server, *args], capture_output=True, text=True, check=True,
                              timeout=WAIT_SECONDS).stdout

    def screen(self):
        return self.tmux("capture-pane", "-p", "-J", "-t", "menu", "-S", "-50000")

    def type(self, text):
        """Types `text` and Enter."""
        self.tmux("send-keys", "-t", "menu", "-l", text)
        self.tmux("send-keys", "-t", "menu", "Enter")

    def key(self, name):
        self.tmux("send-keys", "-t", "menu", name)

    def wait_for(self, text, count=1):
        """Waits until `text` is on the screen `count` times; returns the screen."""
        deadline = time.monotonic() + WAIT_SECONDS
        while True:
            shown = self.screen()
            if shown.count(text) >= count:
                return shown
            if time.monotonic() > deadline:
                raise AssertionError("%r (x%d) never showed; the screen:\n%s" % (text, count, shown))
            time.sleep(0.05)

    def answer(self, prompt, text, count=1):
        """Waits for the `count`-th `prompt`, then types `text`."""
        self.wait_for(prompt, count)
        self.type(text)

    def exit_code(self):
        shown = self.wait_for(EXIT_MARK)
        return int(shown.split(EXIT_MARK, 1)[1].split("]", 1)[0])

    def close(self):
        subprocess.run(["tmux", "-L", self.server, "kill-server"], capture_output=True, timeout=WAIT_SECONDS)


OPTION = "Enter the option number from the above list: "
CHOOSE = "Choose valid instance number from the above list : "
CONTINUE = "Do you want to continue (Y/N): "
ASSIGN = "CIM_RoleBasedAuthorizationService/AssignRoles"
PRIVILEGES = "Enter the Privileges <permission_1> [<permission_2>... <permission_n>]: "


@unittest.skipUnless(shutil.which("tmux"), "tmux is not installed (scripts/install-deps installs it)")
class MenusTest(unittest.TestCase):
    def setUp(self):
        self.sim = simulator()
        self.port = self.sim.__enter__()
        self.addCleanup(self.sim.__exit__, None, None, None)

    def menu(self, *words):
        terminal = Terminal(*login_options(self.port), *words)
        self.addCleanup(terminal.close)
        return terminal

    def vantrel(self, *words):
        result = run(*login_options(self.port), *words)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result.stdout

    def test_account_menu_lists_changes_roles_and_password_and_deletes(self):
        t = self.menu("account", "manage")
        t.answer(OPTION, "1")
        shown = t.wait_for(CONTINUE)
        self.assertIn("\nUser Instance 1\n", shown)
        self.assertIn("User id                     : operator", shown)
        self.assertIn("Associated Role(s)          : Operator\n", shown)
        t.type("y")

        t.answer(OPTION, "4", 2)
        t.answer("3.Remove Roles", "3")
        t.answer(CHOOSE, "1")
        t.answer("Enter the Role Name(s) to Remove<Role_1>,<Role_2> : ", "Operator,")
        t.wait_for("Roles removed Successfully")
        t.answer(CONTINUE, "y", 2)

        t.answer(OPTION, "4", 3)
        t.answer("3.Remove Roles", "2", 2)
        t.answer(CHOOSE, "1", 2)
        t.answer("to Assign Roles[<Instance_1>,<Instance_2>] : ", "2,9")
        t.wait_for("Roles assigned Successfully")
        t.answer(CONTINUE, "y", 3)

        t.answer(OPTION, "4", 4)
        t.answer("3.Remove Roles", "1", 3)
        t.answer(CHOOSE, "1", 3)
        t.wait_for("Enter the New Password : ")
        t.type("N3w-Secret")
        shown = t.wait_for("User password changed successfully")
        self.assertNotIn("N3w-Secret", shown)
        self.assertIn("Enter the New Password : **********", shown)
        t.answer(CONTINUE, "n", 4)
        self.assertEqual(t.exit_code(), 0)
        self.assertIn("Associated Role(s)          : ReadOnly\n", self.vantrel("-t", "user[1]", "show"))

        t = self.menu("account", "manage")
        t.answer(OPTION, "3")
        t.answer(CHOOSE, "1")
        t.wait_for("User Deleted Successfully")
        t.answer(CONTINUE, "n")
        self.assertEqual(t.exit_code(), 0)
        self.assertNotIn("operator", self.vantrel("enumerate", "user"))

    def test_account_menu_creates_an_account_and_assigns_it_roles(self):
        t = self.menu("account", "manage")
        t.answer(OPTION, "2")
        shown = t.wait_for(CHOOSE)
        self.assertIn("Computer System Instance 0", shown)
        t.type("0")
        t.answer("Enter the User ID : ", "newbie")
        t.wait_for("Enter the Password : ")
        t.type("Pw-123456")
        t.wait_for("Enter the organizationname : ")
        t.type("acme")
        t.wait_for("User Added Successfully")
        t.answer("Do you want to Assign Roles to the account(Y/N): ", "y")
        t.answer("to Assign Roles[<Instance_1>,<Instance_2>] : ", "2")
        t.wait_for("Roles assigned Successfully")
        t.answer(CONTINUE, "n")
        self.assertEqual(t.exit_code(), 0)
        self.assertNotIn("Pw-123456", t.screen())
        listed = self.vantrel("enumerate", "user")
        self.assertIn("User id                     : newbie\n", listed)
        self.assertIn("ReadOnly", listed.split("newbie", 1)[1])

    def test_roles_menu_lists_and_reassigns_privileges(self):
        t = self.menu("roles", "manage")
        t.answer(OPTION, "1")
        shown = t.wait_for(CONTINUE)
        self.assertIn("\nRole Instance 2\n", shown)
        t.type("y")
        t.answer(OPTION, "2", 2)
        t.answer(CHOOSE, "1")
        self.assertIn("DASHSIM:Privilege:Operator", t.wait_for("Existing Privileges for this Instance"))
        t.answer(OPTION, "2", 3)
        t.answer(PRIVILEGES, "read,*")
        t.wait_for("Assigned permission Successfully")
        t.answer(CONTINUE, "n", 2)
        self.assertEqual(t.exit_code(), 0)
        self.assertNotIn("DASHSIM:Privilege:Operator", self.vantrel("-t", "role[1]", "show"))
        self.assertIn("DASHSIM:Privilege:ReadOnly", self.vantrel("-t", "role[2]", "show"))

    def test_roles_menu_appended_privilege_keeps_the_others(self):
        t = self.menu("roles", "manage")
        t.answer(OPTION, "2")
        t.answer(CHOOSE, "2")
        t.answer(OPTION, "1", 2)
        t.answer(PRIVILEGES, "write,*")
        t.wait_for("Assigned permission Successfully")
        t.answer(CONTINUE, "n")
        self.assertEqual(t.exit_code(), 0)
        shown = self.vantrel("-t", "role[2]", "show")
        privileges = next(l for l in shown.splitlines() if l.startswith("Privileges "))
        self.assertEqual(len(privileges.split(":", 1)[1].split(",")), 2, privileges)

    def test_end_of_input_at_any_prompt_ends_the_menu(self):
        cases = [
            ("account option", ["account", "manage"], []),
            ("account continue", ["account", "manage"], [(OPTION, "1")]),
            ("instance number", ["account", "manage"], [(OPTION, "3")]),
            ("user id", ["account", "manage"], [(OPTION, "2"), (CHOOSE, "0")]),
            ("masked password", ["account", "manage"],
             [(OPTION, "2"), (CHOOSE, "0"), ("Enter the User ID : ", "someone")]),
            ("new password", ["account", "manage"], [(OPTION, "4"), ("3.Remove Roles", "1"), (CHOOSE, "1")]),
            ("role names", ["account", "manage"], [(OPTION, "4"), ("3.Remove Roles", "3"), (CHOOSE, "1")]),
            ("roles option", ["roles", "manage"], []),
            ("privileges", ["roles", "manage"], [(OPTION, "2"), (CHOOSE, "1"), (OPTION, "1")]),
        ]
        for name, words, steps in cases:
            with self.subTest(prompt=name):
                t = self.menu(*words)
                counts = {}
                for prompt, text in steps:
                    counts[prompt] = counts.get(prompt, 0) + 1
                    t.answer(prompt, text, counts[prompt])
                time.sleep(0.3)
                # Ctrl-D until the command has ended: a masked prompt takes one, the prompt after it another.
                for _ in range(4):
                    t.key("C-d")
                    time.sleep(0.3)
                    if EXIT_MARK in t.screen():
                        break
                self.assertEqual(t.exit_code(), 0)
                self.assertNotIn("AddressSanitizer", t.screen())
        self.assertNotIn("someone", self.vantrel("enumerate", "user"))

    def test_ctrl_c_at_a_masked_prompt_gives_the_terminal_back(self):
        t = self.menu("account", "manage")
        t.answer(OPTION, "4")
        t.answer("3.Remove Roles", "1")
        t.answer(CHOOSE, "1")
        t.wait_for("Enter the New Password : ")
        time.sleep(0.3)
        t.key("C-c")
        t.wait_for("Error: Invalid input.")
        t.answer(CONTINUE, "n")
        self.assertEqual(t.exit_code(), 0)
        # The terminal echoes again once the command has ended.
        t.type("echo-is-back")
        t.wait_for("echo-is-back")

    def test_closed_standard_input_ends_the_menu(self):
        for words, typed in ((["account", "manage"], ""), (["account", "manage"], "2\n0\nbob\n"),
                             (["account", "manage"], "4\n2\n1\n"), (["roles", "manage"], "2\n1\n")):
            with self.subTest(typed=typed):
                result = run(*login_options(self.port), *words, stdin=typed)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertNotIn("AddressSanitizer", result.stderr)


class AccountMenuOutcome(unittest.TestCase):
    """What a script that types into the account menu reads back: the listing and the exit code."""

    def test_listing_names_the_roles_of_every_account(self):
        with simulator() as port:
            listed = run(*login_options(port), "account", "manage", stdin="1\nn\n").stdout
        self.assertIn("User id                     : admin\n", listed)
        self.assertIn("Associated Role(s)          : Administrator\n", listed)
        self.assertIn("Associated Role(s)          : Operator\n", listed)

    def test_exit_code_says_whether_the_menu_ended_on_a_failed_operation(self):
        cases = [
            {"name": "refused delete", "fault": ["--fault-on", "CIM_Account/Delete"], "typed": "3\n1\ny\n",
             "shows": "Error: Deleting User", "continues": False, "code": 255},
            {"name": "number out of range", "fault": [], "typed": "3\n7\nn\n",
             "shows": "Invalid User instance number selected by user", "continues": True, "code": 0},
            {"name": "unknown option", "fault": [], "typed": "9\n", "shows": "Error: Invalid option.",
             "continues": False, "code": 255},
            {"name": "unknown option of the modify menu", "fault": [], "typed": "4\n7\ny\n",
             "shows": "Error: Please select option 1, 2, or 3.", "continues": False, "code": 255},
            {"name": "unknown option of the roles menu", "menu": "roles", "fault": [], "typed": "9\n",
             "shows": "Choose Correct option from the list above", "continues": True, "code": 255},
            {"name": "roles menu listed after an unknown option", "menu": "roles", "fault": [],
             "typed": "9\ny\n1\nn\n", "shows": "Choose Correct option from the list above", "continues": True,
             "code": 0},
            {"name": "refused role assignment", "fault": ["--fault-on", ASSIGN], "typed": "4\n2\n1\n0\nn\n",
             "shows": "Error: Failed to assign roles", "continues": False, "code": 255},
            {"name": "role assignment whose answer is lost", "fault": ["--misreply", ASSIGN + "=truncated"],
             "typed": "4\n2\n1\n0\nn\n", "shows": "Error: Failed to assign roles", "continues": False,
             "code": 255},
            {"name": "refused role assignment of a new account", "fault": ["--fault-on", ASSIGN],
             "typed": "2\n0\nnewbie\nPw-123456\norg\ny\n0\nn\n", "shows": "Error: Failed to assign roles",
             "continues": False, "code": 255},
        ]
        for case in cases:
            with self.subTest(case["name"]):
                with simulator(*case["fault"]) as port:
                    result = run(*login_options(port), case.get("menu", "account"), "manage", stdin=case["typed"])
                self.assertIn(case["shows"], result.stdout + result.stderr)
                self.assertEqual(CONTINUE in result.stdout, case["continues"])
                self.assertEqual(result.returncode, case["code"], result.stderr)
                self.assertNotIn("AddressSanitizer", result.stderr)

    def test_a_listing_read_that_failed_is_said_under_it_and_stops_no_unrelated_change(self):
        # The menu lists, then changes: the listing's failed display read is its own error, the chosen change
        # still goes out, and the menu ends in failure all the same.
        cases = [
            {"name": "delete after the accounts' roles could not be read", "fault": "CIM_Role/Enumerate",
             "typed": "3\n1\nn\n", "done": "User Deleted Successfully", "check": ["enumerate", "user"],
             "after": "User id                     : admin\n", "gone": "operator"},
            {"name": "role assignment after the roles' privileges could not be read", "fault": "CIM_Privilege/*",
             "typed": "4\n2\n1\n2\nn\n", "done": "Roles assigned Successfully", "check": ["-t", "user[1]", "show"],
             "after": "ReadOnly", "gone": None},
            {"name": "account created after the systems' power data could not be read",
             "fault": "CIM_PowerManagementCapabilities/*", "typed": "2\n0\nnewbie\nPw-123456\norg\nn\nn\n",
             "done": "User Added Successfully", "check": ["enumerate", "user"],
             "after": "User id                     : newbie\n", "gone": None},
        ]
        for case in cases:
            with self.subTest(case["name"]):
                with simulator("--fault-on", case["fault"]) as port:
                    result = run(*login_options(port), "account", "manage", stdin=case["typed"])
                    after = run(*login_options(port), *case["check"]).stdout
                what = case["fault"].split("/")[0]
                self.assertIn("Error: could not read %s\nReason: " % what, result.stderr)
                self.assertIn(case["done"], result.stdout)
                self.assertEqual(result.returncode, 255, result.stderr)
                self.assertIn(case["after"], after)
                if case["gone"]:
                    self.assertNotIn(case["gone"], after)
                self.assertNotIn("AddressSanitizer", result.stderr)


if __name__ == "__main__":
    unittest.main()
