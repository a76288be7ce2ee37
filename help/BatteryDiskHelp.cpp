// Help of the battery and diskinfo targets.
#include "help/Help.h"

#include <string>

namespace vantrel {
namespace {

// Expects index to be the position of "wipedisk" and explains the word after it. With three words
// and index 2, 2 + 1 >= 3 holds and the command list is printed; with a fourth word, that word is
// explained.
void printWipeDiskUsage(const HelpWords& words, std::size_t index) {
    // "wipedisk" alone explains nothing more than the list does.
    if (index + 1 >= words.size()) {
        printDiskInfoAllowedCommands();
        return;
    }
    // Printed before the rule runs, so it appears whatever the following word is.
    printLine("Allowed parameters enable|disable");
    const SubWordHelp second{
        makeTable({
            {"enable", "Enables the properties of this diskinfo"},
            {"disable", "Disables the properties of this diskinfo"},
        }),
        printDiskInfoAllowedCommands,
        printWordUsage,
    };
    // index + 1 moves the rule on to the parameter; with plain index it would look up "wipedisk"
    // in a table that has just "enable" and "disable".
    runSubWordRule(second, words, index + 1);
}

}  // namespace

void printBatteryAllowedCommands() {
    printSection("Allowed commands", {"show", "enable", "disable", "test", "recharge"});
}

void printDiskInfoAllowedCommands() {
    printSection("Allowed commands", {"show", "wipedisk enable", "wipedisk enable <disk_password>", "wipedisk disable"});
}

void printBatteryHelp(const HelpWords& words, std::size_t index) {
    const SubWordHelp help{
        makeTable({
            {"show", "Shows the properties of this Battery"},
            {"enable", "Enables this Battery"},
            {"disable", "Disables this Battery"},
            {"test", "Perform recalculation of charge thresholds"},
            {"recharge", "Recharge this Battery"},
        }),
        printBatteryAllowedCommands,
        printWordUsage,
    };
    runSubWordRule(help, words, index);
}

// "wipedisk" is taken out first because it has a second level of help and no row in the table
// below. The size test must come before words[index], since index may equal the size; that case
// goes on to runSubWordRule.
void printDiskInfoHelp(const HelpWords& words, std::size_t index) {
    if (index < words.size() && words[index] == "wipedisk") {
        printWipeDiskUsage(words, index);
        return;
    }
    const SubWordHelp help{
        makeTable({{"show", "Shows the properties of this Disk Info"}}),
        printDiskInfoAllowedCommands,
        printWordUsage,
    };
    runSubWordRule(help, words, index);
}

}  // namespace vantrel
