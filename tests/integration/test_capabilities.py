"""The interactive capabilities command against the simulator, its answers fed on standard input: the numbered
profile list, the per-profile method listings, answers that pick no profile, the continue question, the end of
input, and a lister whose request fails while the command goes on."""
import json
import os
import tempfile
import unittest

from dashsim_run import DESKTOP, SharedSimulatorCase, login_options, simulator
from vantrel_run import run

TITLE = " \nSupported Profiles\n\n"
NUMBER_PROMPT = "\nEnter the profile number to list supported features : "
CONTINUE_PROMPT = "\n\nDo you want to continue(Y/N): "
INVALID = "\nError: Invalid profile number\n"
HEADER = "\n\tSupported Extrinsic Methods at the Target :\n"


def listings(stdout):
    """What each pass printed after its profile number was read, in order."""
    passes = stdout.split(CONTINUE_PROMPT)
    return [p.split(NUMBER_PROMPT, 1)[1] for p in passes if NUMBER_PROMPT in p]


def ends(stdout, text):
    """Whether the command's output ends with `text` (the program adds a line end when it exits)."""
    return stdout.rstrip("\n").endswith(text)


class CapabilitiesTest(SharedSimulatorCase, unittest.TestCase):
    def capabilities(self, stdin, *words):
        return run(*login_options(self.port), "capabilities", *words, stdin=stdin)

    def test_profiles_are_listed_and_each_lister_shows_its_methods(self):
        # Every form of yes continues; blank lines before the answer are skipped.
        result = self.capabilities("4\ny\n7\nY\n8\nyes\n9\n  y\n10\n\n\ny\n11\ny\n15\ny\n16\ny\n1\ny\n0\nn\n9\n")
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        self.assertIn(TITLE + "0  : Base Desktop and Mobile\n1  : Power State Management\n", result.stdout)
        self.assertEqual(result.stdout.count("Supported Profiles"), 1, "the title is printed once")
        self.assertIn("8  : BIOS Management\n9  : Boot Control\n10 : Simple Identity Management\n", result.stdout)
        self.assertIn("22 : Profile Registration\n23 : DASH\n" + NUMBER_PROMPT, result.stdout)
        self.assertEqual(result.stdout.count("0  : Base Desktop and Mobile\n"), 10, "the list is read every pass")
        self.assertTrue(ends(result.stdout, CONTINUE_PROMPT), "n ends the command before the next number")
        expected = [
            # Fan: only the variable-speed fan can have its speed set.
            "\nCPU fan\n" + HEADER + "\t* SetFanSpeed()\n" + "\nSystem fan\n" + HEADER,
            # Battery: the CMOS battery alone has requested states.
            "\nBattery# 1 : Battery0\n" + HEADER + "\t* No Methods Supported\n"
            + "\nBattery# 2 : Battery1\n" + HEADER + "\t* RequestStateChange()\n\t* Disabled\n",
            # BIOS management: the service offers no restore or raw data methods here.
            "\nBIOS : System BIOS\n" + HEADER
            + "\t* SetBIOSAttribute()\n\t* SetBIOSAttributeEmbeddedInstance()\n\t* SetBIOSAttributes()\n"
            + "\n\tSupportedEncodings :\n\t* ascii\n\t* UTF16\n"
            + "\n\tSupportedPasswordAlgorithms :\n\t* SHA256\n\n",
            "Boot Config Service:\n" + HEADER
            + "\t* addBootConfig()\n\t* deleteBootConfig()\n"
            + "\t* setDefaultBoot()\n\t* setNextBoot()\n\t* ChangeBootOrder()\n"
            + "\n\t\tSupported BootCapabilities :\n\t\t* State Data Supported\n"
            + "\n\t\tSupported Boot Strings :\n\t\t* BootString\n\t\t* BIOSBootString\n\t\t* StructuredBootString\n\n",
            HEADER + "\t* CreateUser()\n\t* DeleteUser()\n\t* ModifyUser()\n"
            + "\t* AssignRoles()\n\t* RemoveRoles()\n\t* RequestedStateChange()\n"
            + "\n\t\tSupported States :\n\t\t* Enabled\n\t\t* Disabled\n\n",
            HEADER + "\t* CreateRole()\n\t* DeleteRole()\n\t* ModifyRole()\n"
            + "\t* AssignRoles()\n\t* ShowRoles()\n\t* ShowAccess()\n\n",
            # The service's modes follow both the access point's and the service's method.
            HEADER + "\t* TRSAPRequestStateChange()\n\n\t\tSupported Modes :\n\t\t* Enabled\n\t\t* Disabled\n"
            + "\n\t* TRServiceRequestStateChange()\n\n\t\tSupported Modes :\n\t\t* Enabled\n\t\t* Disabled\n\n",
            HEADER + "\t* USBRSAPRequestStateChange()\n\n\t\tSupported Modes :\n\t\t* Enabled\n\t\t* Disabled\n"
            + "\n\t* USBRServiceRequestStateChange()\n\n\t\tSupported Modes :\n\t\t* Enabled\n\t\t* Disabled\n\n",
            # Power state management: one block per computer system.
            "\nComputer system : Office desktop 01\n" + HEADER + "\t* RequestPowerStateChange()\n"
            + "\n\t\tSupported Power Modes :\n\t\t* On\n\t\t* Sleep -Deep\n\t\t* Power Cycle (Off - Soft)\n"
            + "\t\t* Hibernate (Off - Soft)\n\t\t* Off - Soft\n\t\t* Master Bus Reset\n\t\t* Off - Soft Graceful\n"
            + "\t\t* Master Bus Reset Graceful\n\t\t* Power Cycle (Off - Soft Graceful)\n"
            + "\n\t\tSupported Power Change Capabilities :\n\t\t* Power State Settable\n"
            + "\t\t* Power Cycling Supported\n\n"
            + "\nComputer system : Management controller\n" + HEADER + "\t* No Methods Supported\n\n",
            "\nBaseDesktopandMobile Profile does not expose any capabilities\n\n",
        ]
        self.assertEqual(listings(result.stdout), expected)

    def test_answers_that_pick_no_profile_and_the_end_of_input(self):
        # Only the number exactly as listed picks a profile.
        result = self.capabilities(" 4\ny\n04\ny\n+4\ny\nfour\ny\n\ny\n24\ny\n4 \n")
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stderr, INVALID * 7)
        self.assertEqual(listings(result.stdout), [""] * 7)
        self.assertNotIn("Supported Extrinsic Methods", result.stdout)
        # The input ends at the continue question, then at the profile number.
        self.assertTrue(ends(result.stdout, NUMBER_PROMPT + CONTINUE_PROMPT))
        ended = self.capabilities("")
        self.assertEqual((ended.returncode, ended.stderr), (0, INVALID))
        self.assertIn(TITLE, ended.stdout)
        self.assertTrue(ends(ended.stdout, NUMBER_PROMPT + CONTINUE_PROMPT))

    def test_a_further_word_shows_the_help_and_asks_nothing(self):
        result = self.capabilities("4\n", "list")
        self.assertEqual(result.returncode, 0)
        self.assertNotIn("Supported Profiles", result.stdout)
        self.assertIn("List Profiles supported on a target", result.stdout)


class CapabilitiesOnChangedSystemTest(unittest.TestCase):
    """A system whose fans, BIOS service and profile names differ from the desktop's, and whose boot service
    capabilities cannot be read."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        fixture = os.path.join(cls.tmp.name, "changed.json")
        with open(DESKTOP) as f:
            data = json.load(f)
        cimv2 = data["namespaces"]["root/cimv2"]
        data["namespaces"]["root/interop"]["CIM_RegisteredProfile"] += [
            {"InstanceID": "DASHSIM:Test:Nameless", "RegisteredOrganization": 2, "RegisteredVersion": "1.0.0"},
            {"InstanceID": "DASHSIM:Test:LowerCase", "RegisteredOrganization": 2,
             "RegisteredName": "Power state management", "RegisteredVersion": "1.0.0"}]
        disabled, variable = cimv2["CIM_Fan"]
        disabled["EnabledState"] = 3
        variable["VariableSpeed"] = True
        cimv2["CIM_EnabledLogicalElementCapabilities"].append(
            {"InstanceID": "DASHSIM:Test:FanCapabilities", "RequestedStatesSupported": [2, 3]})
        keys = {k: variable[k] for k in ("SystemCreationClassName", "SystemName", "CreationClassName", "DeviceID")}
        cimv2["CIM_ElementCapabilities"].append({
            "ManagedElement": {"class": "CIM_Fan", "namespace": "root/cimv2", "keys": keys},
            "Capabilities": {"class": "CIM_EnabledLogicalElementCapabilities", "namespace": "root/cimv2",
                             "keys": {"InstanceID": "DASHSIM:Test:FanCapabilities"}}})
        cimv2["CIM_BIOSServiceCapabilities"][0]["MethodsSupported"] = [1, 4]
        with open(fixture, "w") as f:
            json.dump(data, f)
        cls.context = simulator("--fault-on", "CIM_BootServiceCapabilities/Get", fixture=fixture)
        cls.port = cls.context.__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.context.__exit__(None, None, None)
        cls.tmp.cleanup()

    def test_fans_bios_methods_profile_names_and_a_failing_lister(self):
        log = os.path.join(self.tmp.name, "debug.log")
        result = run(*login_options(self.port), "capabilities", stdin="4\ny\n8\ny\n9\ny\n24\ny\n25\n",
                     env={"VANTREL_DEBUG_OUTPUT": log})
        # The failed lister's reason follows, and the command fails once every pass is done.
        self.assertEqual((result.returncode, result.stderr),
                         (255, "Reason: wsman:InternalError (Fault injected for CIM_BootServiceCapabilities/Get.)\n"))
        self.assertIn("23 : DASH\n24 : Unknown\n25 : Power state management\n", result.stdout)
        self.assertEqual(listings(result.stdout), [
            # A disabled fan never offers its speed, whatever VariableSpeed says.
            "\nCPU fan\n" + HEADER + "\nSystem fan\n" + HEADER + "\t* SetFanSpeed()\n\t* RequestStateChange()\n"
            + "\n\t\t Supported Modes :\n\t\t* 2 - Enabled\n\t\t* 3 - Disabled\n",
            "\nBIOS : System BIOS\n" + HEADER + "\t* RestoreBIOSDefaults()\n\t* WriteRawBIOSData()\n"
            + "\t* SetBIOSAttribute()\n\t* SetBIOSAttributeEmbeddedInstance()\n\t* SetBIOSAttributes()\n"
            + "\n\tSupportedEncodings :\n\t* ascii\n\t* UTF16\n"
            + "\n\tSupportedPasswordAlgorithms :\n\t* SHA256\n\n",
            # What the lister printed before its request failed stays; the next pass runs.
            "Boot Config Service:\n" + HEADER + "Error accessing BootControl capabilities\n",
            "\nUnknown Profile does not expose any capabilities\n\n",
            # Profile keys are compared in their letter case.
            "\nPowerstatemanagement Profile does not expose any capabilities\n\n",
        ])
        with open(log) as f:
            errors = [line for line in f if "ERROR: " in line]
        self.assertEqual(len(errors), 1, errors)
        self.assertIn("Fault injected for CIM_BootServiceCapabilities/Get.", errors[0])


if __name__ == "__main__":
    unittest.main()
