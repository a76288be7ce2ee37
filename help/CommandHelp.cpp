// Help of the top-level command words without a target of their own, the
// powerscheduler command usage and the upgradablesoftware target.
#include "help/Help.h"
#include "help/HelpExamples.h"

#include <string>

namespace vantrel {
namespace {

using namespace helpexamples;

// Ends in a space so that a command word can be appended directly: with "roles manage" the line
// ends in "[-a <digest|basic|gss|cert>] roles manage". Callers wrap it in std::string because two
// C strings cannot be joined with +.
constexpr const char* kConnection = "vantrel -h <host> -u <user> -P <pass> [-a <digest|basic|gss|cert>] ";

// Adds the outer quotes and does not escape quotes inside text, so it suits plain values such as
// 623,8080.
std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// Assembles the ten sample lines from shared pieces. Six scan an address range with -s and -e,
// four ask a single host with -h.
std::vector<std::string> discoverExamples() {
    // Stops before the command word, since login and port options still have to go between the
    // range and "discover". The pieces appended to it bring their own leading space.
    const std::string range = std::string("vantrel -s ") + kStartIp + " -e " + kEndIp;
    const std::string login = std::string(" -u ") + kUser + " -P " + kPassword;
    // Already contains "discover", so the longer form just adds " info" at the end.
    const std::string byName = std::string("vantrel -h ") + kHostName + " -S http -p 623 discover";
    const std::string byAddress = std::string("vantrel -h ") + kAddress + " -S http -p 623 discover";
    return {
        range + login + " discover",
        range + " discover",
        range + " -p 623 discover",
        range + " -p " + quoted("623,8080") + "  discover",
        std::string("vantrel -s ") + kStartIp2 + " -e " + kEndIp2 + login + " -p 623 discover info",
        range + " discover info",
        byName,
        byAddress,
        byName + " info",
        byAddress + " info",
    };
}

}  // namespace

void printDiscoverHelp() {
    printLine("Discovers the DASH target specified by the IP address range.");
    printUsageSection({"vantrel -s <start_ip> -e <end_ip> [ -u <username> -P <password> -p <port_1, "
                       "[port_2, port_n]]> discover [info]"});
    printDescriptions(makeTable({{"info", "Displays the DASH  information"}}), 1);
    printExampleSection(discoverExamples());
}

void printEnumerateHelp() {
    printUsageSection({"enumerate target", "enumerate all"});
    printNote("Use 'enumerate all' to enumerate all resources in a single bulk operation");
}

void printShellHelp() {
    printLine("Launches interactive DASH shell");
    printUsageSection({"vantrel [options] shell"});
    printNote("See vantrel help for allowed options. Options specified here can be overwritten within the shell");
    printExampleSection({"vantrel shell", std::string("vantrel -h ") + kAddress + " -u " + kUser + " -P " +
                                              kPassword + " shell"});
}

// Help of the command word; the target of the same name has its own printer,
// printTextRedirectionHelp.
void printTextRedirectionCommandHelp() {
    printSection("Allowed commands", {"connect", "disconnect"});
    printUsageSection({std::string(kConnection) + "textredirection [ connect | disconnect ]"});
    printDescriptions(makeTable({{"connect", "Enables and starts the text redirection."},
                                 {"disconnect", "Disables and stops the text redirection."}}),
                      1);
}

void printListenEventsHelp() {
    printLine("Listen for DASH events.");
    printUsageSection({"vantrel [-p <port>] listenevents"});
}

void printAccountHelp() {
    printSection("Allowed commands", {"manage"});
    printUsageSection({std::string(kConnection) + "account [ manage ]"});
    printDescriptions(makeTable({{"manage", "Manages the Account for creating, deleting and assigning Roles."}}), 1);
}

void printRolesHelp() {
    printSection("Allowed commands", {"manage"});
    printUsageSection({std::string(kConnection) + "roles manage"});
    printDescriptions(makeTable({{"manage", "Manages the Roles."}}), 1);
}

void printSoftwareUpdateHelp() {
    printSection("Allowed commands", {"start"});
    printUsageSection({std::string(kConnection) + "softwareupdate [ start ]"});
    printDescriptions(makeTable({{"start", "Starts the software installation."}}), 1);
}

// The columns are aligned by spaces inside the strings: each description starts after 13
// characters, as in "methods" plus six spaces. Pad a new entry the same way, and add it to both
// tables in printCapabilitiesHelp.
void printCapabilitiesAllowedCommands() {
    printSection("Allowed commands", {
        "list         List Profiles supported on a target",
        "methods      Display methods supported in a profile",
        "modes        List modes supported for a operations",
    });
}

// Takes no index because the word to explain has a fixed place, words[2]. The size test protects
// that read. For "modes" it prints "List modes supported for a operations" and then the usage
// "<profile> modes"; an unknown word gets the command list.
void printCapabilitiesHelp(const HelpWords& words) {
    // Only the third word is explained; shorter lists (a handler's own words)
    // have nothing to explain and get the list.
    if (words.size() < 3) {
        printCapabilitiesAllowedCommands();
        return;
    }
    const HelpTable table = makeTable({
        {"list", "List Profiles supported on a target"},
        {"methods", "Display methods supported in a profile"},
        {"modes", "List modes supported for a operations"},
    });
    // Must have the same keys as table. The word is checked against table alone, and
    // usage.at(word) below relies on finding it here too.
    const HelpTable usage = makeTable({{"list", "list"}, {"methods", "<profile> method"}, {"modes", "<profile> modes"}});
    const std::string& word = words[2];
    auto row = table.find(word);
    if (row == table.end()) {
        printCapabilitiesAllowedCommands();
        return;
    }
    printLine(row->second);
    printUsageSection({usage.at(word)});
}

void printHelpCommandHelp() {
    printLine("Display the target help page");
    printUsageSection({"vantrel help <target>"});
}

void printVersionHelp() {
    printLine("Shows the vantrel version string.");
    printUsageSection({"vantrel version"});
}

// Passes both headings with their lines in one printSections call. This is the help of the command
// word; printPowerSchedulerHelp serves the target.
void printPowerSchedulerCommandUsage() {
    printSections(makeSections({
        {"Allowed commands", {"add", "update", "delete", "clear"}},
        {"Usage",
         {"powerscheduler add <DateTime> <PowerOperation> <Name>",
          "powerscheduler update <Name> <NewDateTime> <NewPowerOperation>", "powerscheduler delete <Name>",
          "powerscheduler clear"}},
    }));
}

// Adds the JSON note after the general command list, so a user who gets the list also learns which
// command to run instead.
void printUpgradableSoftwareAllowedCommands() {
    printAllowedCommands();
    printNote("Upgradable software is available via JSON mode only. Use: enumerate upgradablesoftware");
}

// "show" is the one word in the table, so the usage lambda can ignore its arguments and print a
// fixed text. It replaces printWordUsage here in order to add the note.
void printUpgradableSoftwareHelp(const HelpWords& words, std::size_t index) {
    const SubWordHelp help{
        makeTable({{"show", "Shows the list of software images available for upgrade"}}),
        printUpgradableSoftwareAllowedCommands,
        [](const HelpWords&, std::size_t) {
            printUsageSection({"show"});
            printNote("Upgradable software is available via JSON mode only.");
        },
    };
    runSubWordRule(help, words, index);
}

}  // namespace vantrel
