// The indication command.
#include "commands/indications/IndicationCommand.h"

#include "cim/services/InteropClasses.h"
#include "cim/services/IndicationSubscriptions.h"
#include "cim/services/classes/CIM_AbstractIndicationSubscription.h"
#include "commands/FailureReport.h"
#include "commands/indications/IndicationDialogue.h"
#include "commands/indications/IndicationListings.h"
#include "commands/hardware/SensorWords.h"
#include "core/CommandContext.h"
#include "help/Help.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <map>
#include <memory>
#include <optional>

namespace vantrel {

namespace {

using IndicationHandler = int (*)(const IndicationWords& words);

// Stands for a setting that is left out while later words keep their fixed positions. The
// interactive dialogue writes the same text for an empty answer, so the two spellings must stay
// equal.
constexpr const char* kAbsentWord = "NULL";
// What "indication renew" asks of the system: one more hour.
constexpr const char* kRenewExpiry = "PT3600S";

// Written by doIndication before it runs a handler, then read by indicationFailure here and
// through indicationVerbose by the dialogue.
bool gIndicationVerbose = false;

pelk::IClient* indicationClient()
{
    return &CommandContext::instance().getConnection();
}

// The failure line and its reason, then the exception's text when verbose.
int indicationFailure(const char* message, const std::exception& error, bool detailLineEnd)
{
    std::cerr << message;
    printReasonLine(std::cerr, error);
    if (gIndicationVerbose) {
        std::cerr << "Error: " << error.what() << (detailLineEnd ? "\n" : "");
    }
    return -1;
}

// Returns -1 itself so that a handler can print the message and the help and leave in one
// statement.
int invalidOptions(const char* message)
{
    std::cerr << message;
    printIndicationHelp(1);
    return -1;
}

// The n-th instance of class T in the interop namespace, none when there are fewer.
template <class T>
std::unique_ptr<T> chooseInteropInstance(pelk::IClient* client, std::int32_t n)
{
    // Counting starts at 0, so n = 0 is the first instance. A negative n never matches and gives
    // null after the whole enumeration has been walked.
    std::int32_t counter = 0;
    for (auto cursor = pelk::enumerateInterop<T>(client); !cursor.isEnd(); cursor.next(), ++counter) {
        if (counter == n) {
            return std::make_unique<T>(cursor.template get<T>());
        }
    }
    return nullptr;
}

// Reads words 2 to 4 without a bounds test, so the caller must have checked the word count first.
// settingsStart differs by form: 6 after an instance number, 8 after the query language, query and
// resource URI of a dynamic subscription.
pelk::SubscriptionRequest subscriptionRequest(const IndicationWords& words, std::size_t settingsStart)
{
    pelk::SubscriptionRequest request(words[2], lookupDeliveryMode(words[3]));
    if (words[4] != kAbsentWord) {
        request.expires = words[4];
    }
    applySubscriptionSettings(request, words, settingsStart);
    return request;
}

// staticsubscribe and collectionsubscribe: through the n-th filter (T) of word 5.
template <class T>
int subscribeThroughInstance(const IndicationWords& words)
{
    // Parsed before the connection is asked for, so a malformed word is refused without any
    // request. A negative number passes this test and ends as "not found" below.
    const std::optional<std::int32_t> n = parseWholeInt32(words[5]);
    if (!n) {
        std::cerr << "Error : Invalid Filter instance\n";
        return -1;
    }
    // Getting the connection is inside the try as well, so an exception from it is reported as a
    // failed subscription.
    try {
        pelk::IClient* client = indicationClient();
        const std::unique_ptr<T> filter = chooseInteropInstance<T>(client, *n);
        if (!filter) {
            std::cerr << "Error : Filter instance " << *n << " not found\n";
            return -1;
        }
        pelk::SubscriptionRequest request = subscriptionRequest(words, 6);
        pelk::subscribeToFilter(client, *filter, request);
    } catch (const std::exception& error) {
        return indicationFailure("Error: Subscribe Events Failed\n", error, true);
    }
    std::cout << "Indication subscription created successfully" << std::flush;
    return 0;
}

int createFilter(const IndicationWords& words)
{
    // Word 0 is the command and word 1 the subcommand, so two arguments make four words.
    if (words.size() < 4) {
        return invalidOptions("Error: Invalid options for createfilter\n");
    }
    try {
        pelk::createIndicationFilter(indicationClient(), words[2], words[3]);
    } catch (const std::exception& error) {
        return indicationFailure("Error: Creating indicaton filter\n", error, false);
    }
    std::cout << "Filter created successfully" << std::flush;
    return 0;
}

// createcollectionfilter <collection_name> <filter_instances>: a new filter
// collection of that name holding the listed filters (numbers separated by
// commas, as "enumerate indicationfilter" numbers them).
int createCollectionFilter(const IndicationWords& words)
{
    if (words.size() < 4) {
        return invalidOptions("Error: Invalid options for createcollectionfilter\n");
    }
    std::vector<std::int32_t> numbers;
    std::size_t start = 0;
    // The test is <= so that an empty piece after a trailing comma is still looked at and refused:
    // "1," gives "1" and then "". For "0,2" the pieces start at 0 and 2, then start becomes 4,
    // past the size of 3, and the loop ends.
    while (start <= words[3].size()) {
        // find gives npos when no comma is left, and min turns that into the end of the word.
        const std::size_t comma = std::min(words[3].find(',', start), words[3].size());
        const std::optional<std::int32_t> n = parseWholeInt32(words[3].substr(start, comma - start));
        if (!n) {
            std::cerr << "Error : Invalid Filter instance\n";
            return -1;
        }
        numbers.push_back(*n);
        start = comma + 1;
    }
    try {
        pelk::IClient* client = indicationClient();
        std::vector<pelk::CIMHandle<pelk::CIM_IndicationFilter>> members;
        // Each number walks the enumeration again from its beginning. A number listed twice is
        // fetched twice and appears twice in members.
        for (const std::int32_t n : numbers) {
            std::unique_ptr<pelk::CIM_IndicationFilter> filter =
                chooseInteropInstance<pelk::CIM_IndicationFilter>(client, n);
            if (!filter) {
                std::cerr << "Error : Filter instance " << n << " not found\n";
                return -1;
            }
            members.emplace_back(std::move(filter));
        }
        // Reached only when every listed filter was found, so a wrong number ends the command
        // before the collection is requested.
        pelk::createFilterCollection(client, words[2], members);
    } catch (const std::exception& error) {
        return indicationFailure("Error: Creating filter Collection\n", error, false);
    }
    std::cout << "Filter Collection created successfully" << std::flush;
    return 0;
}

// Needs only one argument, the word passed on as the destination, hence three words.
int createDestination(const IndicationWords& words)
{
    if (words.size() < 3) {
        return invalidOptions("Error: Invalid options for createdestination\n");
    }
    try {
        pelk::createListenerDestination(indicationClient(), words[2]);
    } catch (const std::exception& error) {
        return indicationFailure("Error: Creating alert destination\n", error, true);
    }
    std::cout << "Destination created successfully" << std::flush;
    return 0;
}

// The texts and the action in which unsubscribe and renew differ; changeListedSubscription does
// the rest for both. The action returns nothing, so an exception is its only way to report
// failure.
struct ListedChange {
    const char* prompt;
    const char* invalid;
    const char* success;
    const char* failure;
    void (*change)(const pelk::CIMHandle<pelk::CIM_AbstractIndicationSubscription>& subscription);
};

void endSubscription(const pelk::CIMHandle<pelk::CIM_AbstractIndicationSubscription>& subscription)
{
    pelk::CIM_AbstractIndicationSubscription::unsubscribe(subscription);
}

// Passes a fixed period, so the user cannot choose how long the renewal lasts.
void renewSubscription(const pelk::CIMHandle<pelk::CIM_AbstractIndicationSubscription>& subscription)
{
    pelk::CIM_AbstractIndicationSubscription::renew(subscription, kRenewExpiry);
}

// A whole non-negative decimal word within the signed 32-bit range.
std::optional<std::int32_t> readListedNumber(const std::string& word)
{
    // The digit test comes first because parseWholeInt32 also accepts a sign and leading blanks:
    // "+3" and "-1" stop here. A number such as 2147483648 passes it and is refused by the range
    // check instead.
    if (word.empty() || word.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    return parseWholeInt32(word);
}

// unsubscribe and renew: list, ask for a number, change that subscription.
int changeListedSubscription(const IndicationWords& words, const ListedChange& change)
{
    // These commands take no arguments, since the number is asked for after the listing. An extra
    // word brings the help instead.
    if (words.size() >= 3) {
        printIndicationHelp(1);
        return -1;
    }
    try {
        // An empty listing is not a failure: the command says so and returns 0 without prompting.
        if (printSubscriptionListing() == 0) {
            std::cout << "\nNo valid subscriptions available at the target." << std::flush;
            return 0;
        }
        std::cout << change.prompt << std::flush;
        std::string answer;
        // At the end of input the read fails, and the missing answer is treated like an invalid
        // number.
        const bool read = static_cast<bool>(std::cin >> answer);
        const std::optional<std::int32_t> n = read ? readListedNumber(answer) : std::nullopt;
        if (!n) {
            std::cerr << change.invalid;
            return -1;
        }
        pelk::IClient* client = indicationClient();
        // The number is looked up in a new enumeration that counts from 0, not in the printed
        // list. The listing therefore has to number subscriptions in the same order and from the
        // same start.
        auto subscription = chooseInteropInstance<pelk::CIM_AbstractIndicationSubscription>(client, *n);
        if (!subscription) {
            std::cerr << "Error : Subscription instance " << *n << " not found\n";
            return -1;
        }
        // The handle takes over the instance and lasts until the call returns.
        change.change(pelk::CIMHandle<pelk::CIM_AbstractIndicationSubscription>(std::move(subscription)));
    } catch (const std::exception& error) {
        return indicationFailure(change.failure, error, false);
    }
    std::cout << change.success << std::flush;
    return 0;
}

// Supplies only the texts and the action. The table entry is constexpr, so its strings and
// function pointer are fixed when the program is built.
int unsubscribeCommand(const IndicationWords& words)
{
    static constexpr ListedChange kUnsubscribe{"\n\n Choose valid instance number from the above list : ",
                                               "Error : Invalid Subscription instance.\n",
                                               "Unsubscribe operation successful.\n",
                                               "Error: Unsubscribe operation Failed\n", endSubscription};
    return changeListedSubscription(words, kUnsubscribe);
}

int renewCommand(const IndicationWords& words)
{
    static constexpr ListedChange kRenew{"\n\nChoose valid instance number from the above list : ",
                                         "Error : Invalid Subscription instance\n", "Renew operation successful.\n",
                                         "Error: Renew operation Failed\n", renewSubscription};
    return changeListedSubscription(words, kRenew);
}

// Built on the first call and reused afterwards. "subscribe" has no entry because promptSubscribe
// takes no words and so does not fit the handler type; doIndication tests for it separately.
const std::map<std::string, IndicationHandler>& subCommandTable()
{
    static const std::map<std::string, IndicationHandler> table = {
        {"createfilter", createFilter},
        {"createcollectionfilter", createCollectionFilter},
        {"createdestination", createDestination},
        {"staticsubscribe", staticSubscribe},
        {"dynamicsubscribe", dynamicSubscribe},
        {"collectionsubscribe", collectionSubscribe},
        {"unsubscribe", unsubscribeCommand},
        {"renew", renewCommand},
    };
    return table;
}

}  // namespace

bool indicationVerbose()
{
    return gIndicationVerbose;
}

// The narrowing loses nothing, as deliveryModeFor gives at most 3. An unknown word is not reported
// but becomes push.
std::uint16_t lookupDeliveryMode(const std::string& word)
{
    return static_cast<std::uint16_t>(deliveryModeFor(word).value_or(0));
}

void applySubscriptionSettings(pelk::SubscriptionRequest& request, const IndicationWords& words, std::size_t start)
{
    // Gives a pointer into words, or null when the word is past the end or is the placeholder, so
    // both cases leave the request untouched. With start 6 the heartbeat at offset 4 is words[10].
    // The pointer is good only while words is alive and unchanged.
    const auto given = [&](std::size_t offset) -> const std::string* {
        const std::size_t at = start + offset;
        return at < words.size() && words[at] != kAbsentWord ? &words[at] : nullptr;
    };
    if (const std::string* endTo = given(0)) {
        request.endTo = *endTo;
    }
    if (const std::string* encoding = given(1)) {
        // The names must match exactly. Any other word, "utf-8" included, keeps the encoding the
        // request already has.
        request.encoding = *encoding == "UTF-16" ? 5 : (*encoding == "UTF-8" ? 4 : request.encoding);
    }
    if (const std::string* locale = given(2)) {
        request.locale = *locale;
    }
    // Only the presence of a word counts here, not its text. The dialogue therefore writes "NULL"
    // when the user does not ask for bookmarks.
    if (given(3) != nullptr) {
        request.sendBookmarks = "TRUE";
    }
    if (const std::string* heartbeat = given(4)) {
        request.heartbeat = *heartbeat;
    }
    if (const std::string* retries = given(5); retries != nullptr && !retries->empty()) {
        // strtol reports overflow only through errno, so it is cleared first. A word such as "3x",
        // a negative count or an overflowing one is skipped without a message, and the
        // subscription goes on without that setting.
        errno = 0;
        char* end = nullptr;
        const long count = std::strtol(retries->c_str(), &end, 10);
        if (end != retries->c_str() && *end == '\0' && errno != ERANGE && count >= 0) {
            request.setConnectionRetryCount(count);
        }
    }
}

// The sixth word, words[5], is the filter's number and the last mandatory one. The dialogue calls
// this directly, so the count is checked here and not in doIndication.
int staticSubscribe(const IndicationWords& words)
{
    if (words.size() < 6) {
        std::cerr << "Error: Invalid options for subscription\n";
        printStaticSubscribeHelp();
        return -1;
    }
    return subscribeThroughInstance<pelk::CIM_IndicationFilter>(words);
}

// Differs from staticSubscribe in the class that is enumerated and in the help shown. The word
// positions are the same.
int collectionSubscribe(const IndicationWords& words)
{
    if (words.size() < 6) {
        printIndicationHelp(1);
        return -1;
    }
    return subscribeThroughInstance<pelk::CIM_FilterCollection>(words);
}

// The resource URI is optional, as the help shows it: without it the query
// alone chooses the indications, from every class.
int dynamicSubscribe(const IndicationWords& words)
{
    // Words 5 and 6 are the query language and the query, both mandatory. The resource URI is word
    // 7 and the optional settings start at 8, so a caller who wants settings has to fill word 7
    // too.
    if (words.size() < 7) {
        std::cerr << "Error: Invalid options for subscription\n";
        printDynamicSubscribeHelp();
        return -1;
    }
    try {
        pelk::SubscriptionRequest request = subscriptionRequest(words, 8);
        request.queryLanguage = words[5];
        request.query = words[6];
        request.resourceUri = words.size() > 7 ? words[7] : kAllClassesUri;
        pelk::subscribeToResource(indicationClient(), request);
    } catch (const std::exception& error) {
        return indicationFailure("Error: Subscribe Events Failed\n", error, true);
    }
    std::cout << "Event subscribed successfully" << std::flush;
    return 0;
}

// Copies the context's words, stores the verbose flag and then picks the handler by word 1. The
// flag has to be set before the dispatch because the failure paths of the handlers read it. The
// word list must hold at least the command word, since only a size of exactly 1 is tested before
// words[1] is read. The bare command prints the help and returns 0, while an unknown subcommand
// prints it and returns -1.
int doIndication()
{
    CommandContext& context = CommandContext::current();
    const IndicationWords words = context.words;
    gIndicationVerbose = context.getOptions().verbose;
    if (words.size() == 1) {
        printIndicationHelp(1);
        return 0;
    }
    const auto& table = subCommandTable();
    if (const auto found = table.find(words[1]); found != table.end()) {
        return found->second(words);
    }
    if (words[1] == "subscribe") {
        return promptSubscribe();
    }
    printIndicationHelp(1);
    return -1;
}

}  // namespace vantrel
