// Help of the processor, sensor and fan targets.
#include "help/Help.h"
#include "help/HelpRows.h"

#include <string>

namespace vantrel {
namespace {

// Explains the four kinds that "enumerate" accepts. Both the usage and the command list of the
// processor target call it, so a new kind is described once but must still be added to the two
// "sensor|fan|memory|asset" strings they print.
void printProcessorKinds() {
    HelpTable kinds;
    addRows(kinds, {helprows::enumerateSensor(),
                    helprows::enumerateFan(),
                    {"memory", "Enumerate the memory in this system"},
                    helprows::enumerateAsset()});
    printDescriptions(kinds, 1);
}

// Treats every word but "show" as "enumerate". That holds while the table in printProcessorHelp
// has just these two words; a third one would need its own test here. index must be in range.
void printProcessorUsage(const HelpWords& words, std::size_t index) {
    if (words[index] == "show") {
        printUsageSection({"show"});
        return;
    }
    printUsageSection({"enumerate  sensor|fan|memory|asset"});
    printProcessorKinds();
}

// "show" and "reading" take no arguments and go to printWordUsage; the threshold command is
// explained in full.
void printSensorUsage(const HelpWords& words, std::size_t index) {
    if (words[index] != "setthreshold") {
        printWordUsage(words, index);
        return;
    }
    printUsageSection({"setthreshold lnc|unc|lc|uc|lf|uf <thresholdvalue>"});
    // One row for each short name in the usage line. The first letter gives the side, l for lower
    // and u for upper; the rest gives the level, so "unc" is upper non critical and "lf" lower
    // fatal.
    printDescriptions(makeTable({
                          {"lnc", "Set the lower non critical threshold"},
                          {"unc", "Set the upper non critical threshold"},
                          {"lc", "Set the lower critical threshold"},
                          {"uc", "Set the upper critical threshold"},
                          {"lf", "Set the lower fatal threshold"},
                          {"uf", "Set the upper fatal threshold"},
                      }),
                      1);
}

// Picks between two fixed texts, so like printProcessorUsage it depends on its table holding no
// words besides "show" and "enumerate".
void printFanUsage(const HelpWords& words, std::size_t index) {
    printUsageSection({words[index] == "show" ? "show" : "enumerate asset"});
}

}  // namespace

// Prints the kinds below the list as well, so the values for "enumerate" are explained even when
// no command word was given.
void printProcessorAllowedCommands() {
    printSection("Allowed commands", {"show", "enumerate  sensor|fan|memory|asset"});
    printProcessorKinds();
}

void printSensorAllowedCommands() {
    printSection("Allowed commands", {"show", "reading", "setthreshold lnc|unc|lc|uc|lf|uf <thresholdvalue>"});
}

void printFanAllowedCommands() { printSection("Allowed commands", {"show", "enumerate asset"}); }

void printProcessorHelp(const HelpWords& words, std::size_t index) {
    const SubWordHelp help{
        makeTable({
            {"show", "Shows the properties of this processor"},
            {"enumerate", "Enumerate the components of this processor for sub-commands sensor|fan|memory|asset"},
        }),
        printProcessorAllowedCommands,
        printProcessorUsage,
    };
    runSubWordRule(help, words, index);
}

// The keys must match the words in printSensorAllowedCommands, and "setthreshold" also the
// comparison in printSensorUsage; a mismatch there would send it to the plain word usage.
void printSensorHelp(const HelpWords& words, std::size_t index) {
    const SubWordHelp help{
        makeTable({
            {"show", "Shows the properties of this sensor"},
            {"reading", "Shows the current reading of this sensor"},
            {"setthreshold", "Sets the threshold value of this sensor"},
        }),
        printSensorAllowedCommands,
        printSensorUsage,
    };
    runSubWordRule(help, words, index);
}

// "asset" is the single kind a fan can enumerate, so no table of kinds is printed as it is for the
// processor.
void printFanHelp(const HelpWords& words, std::size_t index) {
    const SubWordHelp help{
        makeTable({
            {"show", "Shows the properties of this fan"},
            {"enumerate", "Enumerate the properties of sub-commands associated with this fan"},
        }),
        printFanAllowedCommands,
        printFanUsage,
    };
    runSubWordRule(help, words, index);
}

}  // namespace vantrel
