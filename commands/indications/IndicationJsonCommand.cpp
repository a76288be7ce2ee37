// The JSON-mode subscription request.
#include "commands/indications/IndicationJsonCommand.h"

#include "cim/services/InteropClasses.h"
#include "cim/services/SubscriptionRequest.h"
#include "commands/FailureReport.h"
#include "core/CommandContext.h"
#include "core/MessageCatalog.h"
#include "core/OutputResult.h"

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <optional>

namespace vantrel {

namespace {

// The C library's reading of a whole base-10 number (blanks and a sign before it).
std::optional<long> readCollectionPosition(const std::string& word)
{
    if (word.empty()) {
        return std::nullopt;
    }
    // errno is cleared so that ERANGE can only come from this strtol call. " 3" is accepted, while
    // "3x" leaves the end pointer at the x and is refused.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(word.c_str(), &end, 10);
    if (end == word.c_str() || *end != '\0' || errno == ERANGE) {
        return std::nullopt;
    }
    return value;
}

// The collection at `position` in enumeration order; none past the end.
std::optional<pelk::CIM_FilterCollection> collectionAt(pelk::IClient* client, long position)
{
    long counter = 0;
    for (auto cursor = pelk::enumerateInterop<pelk::CIM_FilterCollection>(client); !cursor.isEnd();
         cursor.next(), ++counter) {
        // The first collection has position 0, and cursor and counter move together.
        if (counter == position) {
            return cursor.get<pelk::CIM_FilterCollection>();
        }
    }
    return std::nullopt;
}

}  // namespace

// Subscribes one destination to one existing filter collection. Word 1 must be "subscribe", word 2
// is the collection's position and word 3 the destination. Each path out of the checks and the try
// block reports a result before it returns, with the same code in the report as in the return
// value.
int jsonIndicationCommand()
{
    CommandContext& context = CommandContext::current();
    pelk::IClient* client = &context.getConnection();
    context.getOptions();
    // Works on its own copy of the thread's words.
    const std::vector<std::string> words = context.words;
    if (words.size() < 2) {
        reportResult(-1, "Invalid Command", "");
        return -1;
    }
    // The agent reads every answer from its record, a refusal included.
    if (words[1] != "subscribe") {
        reportResult(-1, CMessageCatalog::format(CatalogCode::InvalidCommand, words[1]), "");
        return -1;
    }
    if (words.size() < 4) {
        reportError(-1, "Invalid Command");
        return -1;
    }
    const std::optional<long> position = readCollectionPosition(words[2]);
    if (!position) {
        reportError(-1, "Error : Invalid Filter instance");
        return -1;
    }
    try {
        // A negative position is refused without an enumeration, which could never match it. Both
        // that case and a position past the end report the instance as not found, with the number
        // in the message.
        const std::optional<pelk::CIM_FilterCollection> collection =
            *position < 0 ? std::nullopt : collectionAt(client, *position);
        if (!collection) {
            reportResult(-1, CMessageCatalog::format(CatalogCode::FilterInstanceNotFound, std::to_string(*position)),
                         "");
            return -1;
        }
        // Mode 0 is the number lookupDeliveryMode gives for push. No expiry or other optional
        // setting is filled in here, so the request keeps its own defaults.
        pelk::SubscriptionRequest request(words[3], 0);
        pelk::subscribeToFilter(client, *collection, request);
    } catch (const std::exception& error) {
        reportCaughtFailure("Subscribe Events Failed", error);
        return -1;
    }
    reportError(0, "Indication Filter Created Successfully");
    return 0;
}

}  // namespace vantrel
