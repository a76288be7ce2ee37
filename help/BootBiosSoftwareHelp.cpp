// Help of the bootconfig, bios and software targets.
#include "help/Help.h"

#include <string>

namespace vantrel {
namespace {

// Needs index below words.size(), as words[index] is read unchecked. "changebootorder" is the one
// boot configuration command with arguments; the other five are left to printWordUsage.
void printBootConfigUsage(const HelpWords& words, std::size_t index) {
    if (words[index] != "changebootorder") {
        printWordUsage(words, index);
        return;
    }
    printUsageSection({"changebootorder <newbootorderlist...>"});
    printExampleSection({"chagebootorder 2 1 3 (where 2 1 3 are current boot order)"});
}

// Works like printBootConfigUsage, with "setattribute" as the word that has its own text. The
// signature is spelled out again in printBIOSAllowedCommands, so change both together.
void printBIOSUsage(const HelpWords& words, std::size_t index) {
    if (words[index] != "setattribute") {
        printWordUsage(words, index);
        return;
    }
    printUsageSection({"setattribute <attributename> <value_1> [<value_2>... <value_n>]"});
    // The row names repeat the placeholders of the usage line without the angle brackets. One row
    // covers the whole value list, because each value follows the same rule.
    printDescriptions(
        makeTable({
            {"attributename", "name of the attribute to set (should be same as listed in show command)"},
            {"value_1...value_n", "value of the attribute to set. It should be a valid value for the attribute name"},
        }),
        1);
    // The quotes keep attribute names with spaces in one argument. The second example sets several
    // values at once: Hard-Disk1, CD/DVD and RemovableDisk stand for value_1 to value_3.
    printExampleSection({
        "setattribute \"DMTF:Network Boot ROM\" Enable",
        "setattribute \"Boot Order\" Hard-Disk1 CD/DVD RemovableDisk",
    });
}

// Handles "install" itself and passes other words, such as "show", to printWordUsage. Like its
// siblings it relies on index being in range.
void printSoftwareUsage(const HelpWords& words, std::size_t index) {
    if (words[index] != "install") {
        printWordUsage(words, index);
        return;
    }
    // Gives the full command line with connection options and target, where the other usages in
    // this file start at the command word.
    printUsageSection(
        {"vantrel -h <host> -u <user> -P <pass> [-a <digest|basic|gss|cert>] -t software[0] install filepath"});
    printNote("provide the File Path in the format :[http://{ip-address}[:{port}]/{path-to-image}/{image}.iso]");
}

}  // namespace

void printBootConfigAllowedCommands() {
    printSection("Allowed commands", {"show", "changebootorder <newbootorderlist...>", "delete", "setdefault",
                                      "setnext", "setnextsingleuse"});
}

void printBIOSAllowedCommands() {
    printSection("Allowed commands", {"show", "setattribute <attributename> <value_1> [<value_2>... <value_n>]"});
}

void printSoftwareAllowedCommands() { printSection("Allowed commands", {"show", "install"}); }

// Hands the table, the list printer and the usage printer to runSubWordRule as one bundle. The
// table keys have to be spelled like the words in printBootConfigAllowedCommands, and
// "changebootorder" also like the comparison in printBootConfigUsage.
void printBootConfigHelp(const HelpWords& words, std::size_t index) {
    const SubWordHelp help{
        makeTable({
            {"show", "Shows the properties of this boot config"},
            {"changebootorder", "Changes the bootorder for this boot configuration"},
            {"delete", "Deletes this boot configuration"},
            {"setdefault", "Sets this boot config as default configuration"},
            {"setnext", "Sets this configuration for next boot"},
            {"setnextsingleuse", "Sets this configuration for next boot for single use"},
        }),
        printBootConfigAllowedCommands,
        printBootConfigUsage,
    };
    runSubWordRule(help, words, index);
}

// A further command with arguments needs a row here, a line in printBIOSAllowedCommands and its
// own case in printBIOSUsage, which otherwise treats it as a plain word.
void printBIOSHelp(const HelpWords& words, std::size_t index) {
    const SubWordHelp help{
        makeTable({
            {"show", "Shows the properties of this bios"},
            {"setattribute", "Set the bios attribute values"},
        }),
        printBIOSAllowedCommands,
        printBIOSUsage,
    };
    runSubWordRule(help, words, index);
}

void printSoftwareHelp(const HelpWords& words, std::size_t index) {
    const SubWordHelp help{
        makeTable({
            {"show", "Shows the properties of this software"},
            {"install", "Installs the software"},
        }),
        printSoftwareAllowedCommands,
        printSoftwareUsage,
    };
    runSubWordRule(help, words, index);
}

}  // namespace vantrel
