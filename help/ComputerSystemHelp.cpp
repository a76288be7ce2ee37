// Help of the computersystem target, with the second-level help of "user add",
// "bootconfig add" and "opaquemanagementdata create".
#include "help/Help.h"
#include "help/HelpExamples.h"
#include "help/HelpRows.h"

#include <string>

namespace vantrel {
namespace {

using namespace helprows;

// Used for the detailed usage alone. printComputerSystemAllowedCommands holds its own padded copy
// of the state list, so a new state has to be added in both places.
constexpr const char* kPowerUsage =
    "power [status|on|restart|shutdown|sleep|hibernate|turnoff|reset|cycle|availablestates|supportedstates|CODE]";
// Shared by the command list and the usage of "bootconfig add", which keeps the two in step.
constexpr const char* kBootConfigAdd =
    "add <existbootconfiginstancenum> <defaultboot>, <nextboot> <bootorderlistfromtemplateinstance>";

// True if a word follows index and equals expected. The size test comes first, so a missing word
// gives false without a read past the end: with three words and index 2, 3 < 3 fails.
bool nextWordIs(const HelpWords& words, std::size_t index, const char* expected) {
    return index + 1 < words.size() && words[index + 1] == expected;
}

// Joins three sources into one table: the status row, the shared rows from powerStates(), and the
// rows written out here. Printing once at the end shows them as one block.
void printPowerUsage() {
    printUsageSection({kPowerUsage});
    HelpTable table = makeTable({{"status", "Show current power state"}});
    addRows(table, powerStates());
    addRows(table, {
        {"cycleoffsoft/15", "Power cycle (Off Soft Graceful)"},
        {"cycleoffhard/16", "Power cycle (Off Hard Graceful)"},
        {"availablestates", "Show available power states"},
        {"supportedstates", "Show supported power states"},
        {"CODE", "Set <CODE> as power state"},
    });
    printDescriptions(table, 1);
}

void printEnumerateUsage() {
    printUsageSection({"enumerate processor|sensor|fan|memory|asset"});
    HelpTable table = makeTable({
        {"processor", "Enumerate the processors in this system"},
        {"memory", "Enumerate the memory in this system"},
    });
    // These three rows are shared with the processor help, while the processor and memory rows are
    // written out here.
    addRows(table, {enumerateSensor(), enumerateFan(), enumerateAsset()});
    printDescriptions(table, 1);
}

// Expects index at "user". Anything but "add" after it, including nothing, prints the list of user
// commands instead of the detailed help.
void printComputerSystemUserUsage(const HelpWords& words, std::size_t index) {
    if (!nextWordIs(words, index, "add")) {
        printComputerSystemUserAllowedCommands();
        return;
    }
    printLine("Adds a user to this computer system");
    printUsageSection({"add <user_id> <password> [<organizationname>]"});
    printExampleSection({std::string("user add ") + helpexamples::kUser + " " + helpexamples::kPassword});
}

void printComputerSystemBootConfigUsage(const HelpWords& words, std::size_t index) {
    if (!nextWordIs(words, index, "add")) {
        printComputerSystemBootConfigAllowedCommands();
        return;
    }
    printLine("Adds a boot configuration to this computer system");
    printUsageSection({kBootConfigAdd});
    HelpTable table;
    // One row for each placeholder in kBootConfigAdd; a placeholder added there needs a row here.
    addRows(table, {existBootConfigInstanceNum(), defaultBoot(), nextBoot(), bootOrderListFromTemplateInstance()});
    printDescriptions(table, 1);
}

// Follows the pattern of the user and bootconfig helpers, with "create" as the second word.
void printComputerSystemOpaqueDataUsage(const HelpWords& words, std::size_t index) {
    if (!nextWordIs(words, index, "create")) {
        printComputerSystemOpaqueManagementDataAllowedCommands();
        return;
    }
    printLine("Creates a opaquemanagementdata to this computer system");
    printUsageSection({"create <name> <size> [<storagelocation>]"});
    HelpTable table = makeTable({
        {"name", "Name for the new Opaque Management Data"},
        {"size", "Size of Opaque Management Data in bytes"},
    });
    addRows(table, {storageLocation()});
    printDescriptions(table, 1);
    // The example goes through a table of its own, so it is printed after the arguments and not
    // mixed in with them.
    printDescriptions(makeTable({{"Example", "opaquemanagementdata create name 100"}}), 1);
}

// Chooses the text for words[index], which must exist. The last three branches pass on words and
// index because their help depends on the next word. There is no final else: a word without a
// branch prints nothing, so each key in the printComputerSystemHelp table needs one here.
void printComputerSystemUsage(const HelpWords& words, std::size_t index) {
    const std::string& word = words[index];
    if (word == "show") {
        printUsageSection({"show"});
    } else if (word == "power") {
        printPowerUsage();
    } else if (word == "enumerate") {
        printEnumerateUsage();
    } else if (word == "user") {
        printComputerSystemUserUsage(words, index);
    } else if (word == "bootconfig") {
        printComputerSystemBootConfigUsage(words, index);
    } else if (word == "opaquemanagementdata") {
        printComputerSystemOpaqueDataUsage(words, index);
    }
}

}  // namespace

void printComputerSystemAllowedCommands() {
    // The second column starts after 22 characters, the length of "opaquemanagementdata" plus two
    // spaces. The power entry is one string made of two adjacent literals; a comma between them
    // would split it into two entries.
    printSection("Allowed commands", {
        "show",
        "power                 [status|on|restart|shutdown|sleep|hibernate|turnoff|reset|cycle|availablestates|"
        "supportedstates|CODE]",
        "enumerate             processor|sensor|fan|memory|asset",
        "user                  add",
        "bootconfig            add",
        "opaquemanagementdata  create",
    });
}

// Serves as the fallback of printComputerSystemUserUsage and is also declared in the header for
// callers elsewhere.
void printComputerSystemUserAllowedCommands() {
    printSection("Allowed commands", {"add <username> <password> [<organizationname>]"});
}

void printComputerSystemBootConfigAllowedCommands() { printSection("Allowed commands", {kBootConfigAdd}); }

void printComputerSystemOpaqueManagementDataAllowedCommands() {
    printSection("Allowed commands", {"create <name> <size> [<storagelocation>]"});
}

// First level of the help. The rule works on the word at index, and printComputerSystemUsage looks
// one word further for "user", "bootconfig" and "opaquemanagementdata".
void printComputerSystemHelp(const HelpWords& words, std::size_t index) {
    const SubWordHelp help{
        makeTable({
            {"show", "Shows the properties of this computer system"},
            {"power", "Controls the power state of this computer system"},
            {"enumerate", "Enumerates the subcomponents of this computer system"},
            {"user", "Manages users of this computer system"},
            {"bootconfig", "Manages boot configurations of this computer system"},
            {"opaquemanagementdata", "Manages opaque management data of this computer system"},
        }),
        printComputerSystemAllowedCommands,
        printComputerSystemUsage,
    };
    runSubWordRule(help, words, index);
}

}  // namespace vantrel
