// Help of the registeredprofile target and of the four event targets.
#include "help/Help.h"
#include "help/HelpContext.h"
#include "help/HelpExamples.h"
#include "help/HelpRows.h"

#include <string>

namespace vantrel {
namespace {

using namespace helpexamples;

// Prints the help of the registered profile target and of indication filters, filter collections,
// alert destinations and indication subscriptions. Each public help printer fills a SubWordHelp
// with a description table, a printer of the allowed words and a usage printer, then passes it to
// runSubWordRule with the words and an index. Usage goes to printWordUsage except for isadvertised
// and renew, which have longer texts here. The allowed words are listed apart from the tables, so
// a new command word has to be entered in both places.
void printIsAdvertisedUsage() {
    printUsageSection({"registeredprofile isadvertised <\"profilename\"> [<version>]"});
    printDescriptions(makeTable({
                          {"profilename", "DASH profile name as per specification (Ex: Base Desktop And Mobile "
                                          "Profile or a short name like basedesktopandmobile)"},
                          {"version", "DASH version (Ex: 1.0.0)"},
                      }),
                      1);
    // Ends in a blank so that the quoted profile name can be appended directly.
    const std::string prefix = std::string("vantrel -h ") + kAddress + " -u " + kUser + " -p 623 -P " + kPassword +
                               " registeredprofile isadvertised ";
    std::vector<std::string> examples;
    // Three names, each with and without a version, give six lines, such as "fan" 1.0.0 followed
    // by "fan". The first name contains blanks, so without the quotes a shell would split it into
    // several arguments.
    for (const char* profile : {"Base Desktop And Mobile Profile", "fanProfile", "fan"}) {
        const std::string line = prefix + "\"" + profile + "\"";
        examples.push_back(line + " 1.0.0");
        examples.push_back(line);
    }
    printExampleSection(examples);
}

// Words other than isadvertised, such as show, fall through to printWordUsage. There is no range
// check here, so index must be below words.size().
void printRegisteredProfileUsage(const HelpWords& words, std::size_t index) {
    if (words[index] == "isadvertised") {
        printIsAdvertisedUsage();
        return;
    }
    printWordUsage(words, index);
}

// Gives renew a description of its time format and leaves other words to printWordUsage. The index
// must be valid, as words[index] is read at once.
void printSubscriptionUsage(const HelpWords& words, std::size_t index) {
    if (words[index] != "renew") {
        printWordUsage(words, index);
        return;
    }
    printUsageSection({"renew <renewtime>"});
    printDescriptions(makeTable({{"Renew time format", "YYYY-MM-DDThh:mm:ss.sTZD (eg 2009-01-07T03:17:31-06:00)"}}), 1);
    // Explains the parts of the renew time: in 2009-01-07T03:17:31-06:00, hh is 03, mm is 17 and
    // ss is 31. The date, fraction and time zone rows come from helprows; the three clock rows are
    // written here.
    HelpTable fields;
    addRows(fields, {helprows::year(), helprows::month(), helprows::day(), helprows::fraction(),
                     helprows::timeZone(),
                     {"hh", "two digits of hour (00 through 23) (am/pm NOT allowed)"},
                     {"mm", "two digits of minute (00 through 59)"},
                     {"ss", "two digits of second (00 through 59)"}});
    printDescriptions(fields, 2);
}

}  // namespace

void printRegisteredProfileAllowedCommands() { printSection("Allowed commands", {"show", "isadvertised"}); }

void printIndicationFilterAllowedCommands() { printSection("Allowed commands", {"show", "delete"}); }

void printFilterCollectionAllowedCommands() {
    printSection("Allowed commands", {"show", "showallfilters", "delete"});
}

void printIndicationSubscriptionAllowedCommands() {
    printSection("Allowed commands", {"show", "unsubscribe", "renew"});
}

void printRegisteredProfileHelp(std::size_t index) {
    const HelpWords& words = helpContextWords();
    // Printed before the rule runs, so this headline appears whatever word follows, or none.
    printLine("Displays the supported profiles");
    const SubWordHelp help{
        makeTable({
            {"show", "Shows the properties of the Registered Profile"},
            {"isadvertised", "Shows the given profile is advertised at given version"},
        }),
        printRegisteredProfileAllowedCommands,
        printRegisteredProfileUsage,
    };
    runSubWordRule(help, words, index);
}

void printIndicationFilterHelp(const HelpWords& words, std::size_t index) {
    const SubWordHelp help{
        makeTable({
            {"show", "Shows the properties of this Indication Filter"},
            {"delete", "Deletes this Indication Filter"},
        }),
        printIndicationFilterAllowedCommands,
        printWordUsage,
    };
    runSubWordRule(help, words, index);
}

void printFilterCollectionHelp(const HelpWords& words, std::size_t index) {
    const SubWordHelp help{
        makeTable({
            {"show", "Shows the properties of this Filter Collection"},
            {"showallfilters", "Lists all indication filters in this collection"},
            {"delete", "Deletes this Filter Collection"},
        }),
        printFilterCollectionAllowedCommands,
        printWordUsage,
    };
    runSubWordRule(help, words, index);
}

// Shares the allowed-words printer of the indication filter because both targets take exactly show
// and delete. A word added to that list would show up for both.
void printAlertDestinationHelp(const HelpWords& words, std::size_t index) {
    const SubWordHelp help{
        makeTable({
            {"show", "Shows the properties of this Alert Destination"},
            {"delete", "Deletes this Alert Destination"},
        }),
        printIndicationFilterAllowedCommands,
        printWordUsage,
    };
    runSubWordRule(help, words, index);
}

void printIndicationSubscriptionHelp(const HelpWords& words, std::size_t index) {
    const SubWordHelp help{
        makeTable({
            {"show", "Shows the properties of this Indication Subscription"},
            {"unsubscribe", "Deletes this Indication Subscription"},
            {"renew", "Renews this Indication Subscription for the specified time interval"},
        }),
        printIndicationSubscriptionAllowedCommands,
        printSubscriptionUsage,
    };
    // The rule reaches the renew text through printSubscriptionUsage, the one usage printer here
    // that differs from printWordUsage among the four event targets.
    runSubWordRule(help, words, index);
}

}  // namespace vantrel
