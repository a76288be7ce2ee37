// Help of the indication command and its static and dynamic subscriptions.
#include "help/Help.h"
#include "help/HelpContext.h"
#include "help/HelpExamples.h"
#include "help/HelpRows.h"

#include <string>

namespace vantrel {
namespace {

using namespace helpexamples;

// Ends with a space so that a sub-word can be appended directly. Two character pointers cannot be
// added, which is why callers wrap it in std::string unless the other operand already is one.
constexpr const char* kIndication =
    "vantrel -h <host> -u <user> -P <pass> [-a <digest|basic|gss|cert>] indication ";
// The double quotes belong to the value, so the query appears in the examples as one quoted
// argument.
constexpr const char* kAlertQuery = "\"SELECT * FROM CIM_AlertIndication\"";
constexpr const char* kWsCimPrefix = "http://schemas.dmtf.org/wbem/wscim/1/";

// Like kIndication it ends with a space after "indication", ready for the sub-word and its
// arguments.
std::string exampleLogin() {
    return std::string("vantrel -h ") + kAddress + " -p 623 -u " + kUser + " -P " + kPassword + " indication ";
}

void printCreateFilterUsage() {
    printUsageSection({std::string(kIndication) + "createfilter <querylanguage> <querystring>"});
    printDescriptions(
        makeTable({
            {"querylanguage", "Query language to be used for the filter (Ex: \"CQL\" for CIM query language)."},
            {"querystring", "Query string to create the filter based on the querylanguage"},
        }),
        1);
    printExampleSection({std::string(kAlertQuery) + " for CQL."});
}

void printCreateDestinationUsage() {
    printUsageSection({std::string(kIndication) + "createdestination <destination_uri>"});
    printDescriptions(makeTable({{"destination_uri",
                                  std::string("IP address and path where the events should be sent. Its "
                                              "constructed as http://<ipaddress>:<port>/<path> (Ex : ") +
                                      kListenerUrl + ")"}}),
                      1);
}

// Called with a word that printIndicationHelp found in its table. The two create words have
// arguments to explain; subscribe, unsubscribe and renew fall through to a usage line that ends
// with the word itself.
void printIndicationUsage(const std::string& word) {
    if (word == "createfilter") {
        printCreateFilterUsage();
        return;
    }
    if (word == "createdestination") {
        printCreateDestinationUsage();
        return;
    }
    printUsageSection({kIndication + word});
}

// Arguments common to static and dynamic subscriptions; each help adds its own rows to these.
std::vector<std::pair<std::string, std::string>> subscriptionArguments() {
    return {
        {"destination_uri", std::string("IP address and path where the events should be sent. Constructed as "
                                        "http://<ipaddress>:<port>/<path> (Ex: ") +
                                kListenerUrl + ")"},
        {"subscribetype", "Is one of push|pushack|pushbatch|pull"},
        {"expirationtimeout", "Event subscription expiration timeout in seconds, 0 not to set expiration timeout"},
    };
}

// Depth 2 puts these rows behind four tabs, under the argument table at depth 1, since they
// explain the values of subscribetype. They print as pull, push, pushack, pushbatch, whatever
// order they are added in.
void printSubscriptionTypes() {
    HelpTable types = makeTable({
        {"push", "send event, acknowledgement not needed"},
        {"pushack", "send event, acknowledgement needed"},
    });
    addRows(types, {helprows::pushBatch()});
    addRows(types, {{"pull", "do not send event, events will be pulled"}});
    printDescriptions(types, 2);
}

}  // namespace

// These lines keep the order written here. The words repeat the keys of the table in
// printIndicationHelp, so a new sub-word has to be added in both places.
void printIndicationAllowedCommands() {
    printSection("Allowed commands", {"createfilter", "createdestination", "subscribe", "unsubscribe", "renew"});
}

// The words come from the thread's context and index says where the sub-word stands. The topic
// table passes 2: "help indication renew" finds "renew" there and prints its description and
// usage, while "help indication" has just two words and gets the allowed list.
void printIndicationHelp(std::size_t index) {
    const HelpWords& words = helpContextWords();
    if (index >= words.size()) {
        printIndicationAllowedCommands();
        return;
    }
    const HelpTable table = makeTable({
        {"createfilter", "Creates an indication filter"},
        {"createdestination", "Creates alert destination"},
        {"subscribe", "Subscribes indication/alert"},
        {"unsubscribe", "Unsubscribe a indication/alert subscription"},
        {"renew", "Renews a indication/alert subscription"},
    });
    const std::string& word = words[index];
    if (auto row = table.find(word); row != table.end()) {
        printLine(row->second);
        printIndicationUsage(word);
        return;
    }
    if (word != "help") {
        // Unlike the target helps, this error goes to standard output.
        printSections(makeSections({{"Error", {"Invalid help command"}}}));
        // printSections does not set the note as printInvalidHelpCommand does, so it is set here;
        // without it doHelp would return 0 for an unknown word.
        noteInvalidHelpWord();
    }
    // Reached both by "help" and by an unknown word, the latter after its error.
    printIndicationAllowedCommands();
}

void printStaticSubscribeHelp() {
    printLine("Subscribes for events using static filter");
    printUsageSection({std::string(kIndication) +
                       "staticsubscribe <destination_uri> <subscribetype> <expirationtimeout> <filter_instance>"});
    HelpTable arguments;
    addRows(arguments, subscriptionArguments());
    addRows(arguments, {{"filter_instance", "Instance number of filter to use for this subscription, use "
                                            "enumerate indicationfilter to get list of instances"}});
    // The table sorts the arguments by name, so filter_instance prints before subscribetype. The
    // order to type them in is given by the usage line alone.
    printDescriptions(arguments, 1);
    printSubscriptionTypes();
    // The values follow the usage line: type push, timeout 0 for no expiration, filter instance 1.
    // The "\n" in the text adds an empty line, because the line writer ends the line as well.
    printExampleSection({exampleLogin() + "staticsubscribe " + kListenerUrl + " push 0 1\n"});
}

void printDynamicSubscribeHelp() {
    printLine("Subscribes for events using dynamic filter.");
    printUsageSection({std::string(kIndication) +
                       "dynamicsubscribe <destination_uri> <subscribetype> <expirationtimeout> <querylanguage> "
                       "<queryfilter> [<resource_uri>]"});
    HelpTable arguments;
    addRows(arguments, subscriptionArguments());
    // printDescriptions indents just the start of a row, so the resource_uri text carries its own
    // line breaks and tabs for its two examples.
    addRows(arguments, {
        {"querylanguage", "Query language to be used for the filter. <CQL|CQL>"},
        {"queryfilter", "Query Filter Ex. \"select * from CIM_AlertIndication\""},
        {"resource_uri", std::string("Resource URI \n\t\t Ex. ") + kWsCimPrefix + "* \n\t\tEx. " + kWsCimPrefix +
                             "cim_schema/2/CIM_SNMPTrapIndication"},
    });
    printDescriptions(arguments, 1);
    printSubscriptionTypes();
    const std::string example =
        exampleLogin() + "dynamicsubscribe " + kListenerUrl + " push 0 CQL " + kAlertQuery;
    // The same command twice, first without and then with the optional resource URI.
    printExampleSection({example + "\n", example + " " + kWsCimPrefix + "cim-schema/2/CIM_AlertIndication\n"});
}

}  // namespace vantrel
