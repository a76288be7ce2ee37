// Help of recordlog, logentry, the unown command and the powerscheduler
// target.
#include "help/Help.h"
#include "help/HelpRows.h"

#include <string>

namespace vantrel {
namespace {

using namespace helprows;

// The target name is used twice: after "enumerate", and with an instance number after -t, as in
// "-t recordlog[0] show".
void printLogHelp(const std::string& target) {
    printSection("Allowed commands", {"show"});
    printUsageSection({
        "vantrel -h <host> -u <user> -P <pass> enumerate " + target,
        "vantrel -h <host> -u <user> -P <pass> -t " + target + "[0] show",
    });
}

// Used by both time formats. The lower-case keys keep minutes, "mm", apart from the month, "MM".
std::vector<Row> clockFields() {
    return {
        {"hh", "two digits of hour (00 through 23) (am/pm NOT allowed)"},
        {"mm", "two digits of minute (00 through 59)"},
        {"ss", "two digits of second (00 through 59)"},
    };
}

// Each format line is a table of its own so that it prints above its fields. In one table with
// them "Schedule time format 1" would be sorted between "MM" and "TZD".
void printScheduleFormats() {
    printDescriptions(makeTable({{"Schedule time format 1", "YYYY-MM-DDThh:mm:ss.sTZD (e.g. 2009-01-07T03:17:31-06:00)"}}), 1);
    HelpTable fields;
    // Upper case sorts first, so the fields print as DD, MM, TZD, YYYY, hh, mm, s, ss.
    addRows(fields, {year(), month(), day(), fraction(), timeZone()});
    addRows(fields, clockFields());
    printDescriptions(fields, 1);
    printDescriptions(makeTable({{"Schedule time format 2", "hh:mm:ss (e.g. 03:17:31)"}}), 1);
    HelpTable clock;
    addRows(clock, clockFields());
    printDescriptions(clock, 1);
}

// The heading row is a separate table for the same reason as the format lines. The scheduler adds
// 15 and 16 to the shared power states, which end at 14; the result prints in byte order, starting
// with "availablestates".
void printPowerOperations() {
    printDescriptions(makeTable({{"PowerOperation", "Shows the available operations"}}), 1);
    HelpTable operations = makeTable({{"status", "Show current power state"}});
    addRows(operations, powerStates());
    addRows(operations, {
        {"cycleoffsoft/15", "Power cycle (Off Soft Graceful)"},
        {"cycleoffhard/16", "Power cycle (Off Hard Graceful)"},
        {"availablestates", "Show available power states"},
        {"supportedstates", "Show supported power states"},
    });
    printDescriptions(operations, 1);
}

// Needs a valid index, which runSubWordRule ensures. show and clear take no arguments here, so
// their usage is the word itself.
void printPowerSchedulerUsage(const HelpWords& words, std::size_t index) {
    const std::string& word = words[index];
    if (word != "add") {
        printUsageSection({word});
        return;
    }
    printUsageSection({"add <schedule_time> <PowerOperation> <TaskName>"});
    printLine("");
    // The long explanation appears when "add" is the last word. With three words and "add" at
    // index 2, 2 + 1 equals 3 and it prints; with a further word after "add" the help stops at the
    // usage line.
    if (index + 1 != words.size()) {
        return;
    }
    printScheduleFormats();
    printPowerOperations();
    // Two tabs written by hand match the depth 1 indent of the tables above.
    printLine("\t\tTaskName: Any uniquely identifyable string");
}

}  // namespace

void printRecordLogHelp() { printLogHelp("recordlog"); }

void printLogEntryHelp() { printLogHelp("logentry"); }

void printUnownHelp() {
    printLine("Remove Provisioning data on the DASH system");
    printUsageSection({"vantrel -h <host> -u <user> -P <pass> [-a <digest|basic|gss|cert>] [-C] "
                       "[-S <http|https> -p<623|664>] unown"});
}

// An index past the last word, "help" and an unknown word lead to the allowed list, here just
// "show"; the table's three words go to printPowerSchedulerUsage.
void printPowerSchedulerHelp(const HelpWords& words, std::size_t index) {
    const SubWordHelp help{
        makeTable({
            {"show", "Shows the properties of this Power Scheduler"},
            {"add", "Adds a new power schedule entry"},
            {"clear", "Clears all power schedule entries"},
        }),
        printAllowedCommands,
        printPowerSchedulerUsage,
    };
    runSubWordRule(help, words, index);
}

}  // namespace vantrel
