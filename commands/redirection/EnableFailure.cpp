// The heading of a failed text or USB redirection enable.
#include "commands/redirection/EnableFailure.h"

#include "cim/core/ChangeWords.h"
#include "cim/core/MethodCalls.h"
#include "cim/services/RedirectionEnable.h"
#include "commands/FailureReport.h"
#include "core/CommandContext.h"
#include "core/OutputResult.h"

#include <vector>

namespace vantrel {

namespace {

// Agent mode counts as JSON. activateFailureHeading and reportFailedUndos choose their wording by
// this, so the "Error: " prefix and the Reason line appear in text mode only.
bool reportsInJson()
{
    const CCmdOption& options = CommandContext::instance().optionsForReporting();
    return options.jsonMode || options.agentMode;
}

// The element whose enable is not known, then what the start enabled before it: what a lost enable leaves to see.
std::vector<std::string> classesNotKnown(const pelk::ChangeAccount& account)
{
    std::vector<std::string> classes;
    for (const pelk::ChangeRequest& request : account.requests()) {
        if (!request.undo && request.outcome == pelk::ChangeOutcome::notKnown) {
            // Assigns instead of appending, so the last request of unknown outcome wins: with A
            // and then B not known, the list is just B.
            classes = {request.elementClass()};
        }
    }
    for (const std::string& elementClass : pelk::classesLeftOn(account)) {
        // The empty test must come first, since front() of an empty vector is undefined. It
        // matters when no request has an unknown outcome and the list starts with a class left on.
        // Otherwise the comparison keeps the unknown element from being named twice.
        if (classes.empty() || elementClass != classes.front()) {
            classes.push_back(elementClass);
        }
    }
    return classes;
}

// "; see it with ..." after a state, or nothing when there is nothing to see.
std::string seeAfter(const std::vector<std::string>& classes, std::int32_t instance)
{
    const std::string see = pelk::seeWords(classes, instance);
    return see.empty() ? see : "; " + see;
}

}  // namespace

std::string enableFailureHeading(const std::string& heading, const std::exception& error, std::int32_t instance,
                                 const pelk::ChangeAccount* account)
{
    // The place where the added words go, before any closing line ends: "Activating Session\n"
    // gives 18, so the "\n" stays last. For a heading that is empty or all line ends, npos + 1
    // wraps to 0 and the words go in front.
    const std::size_t end = heading.find_last_not_of('\n') + 1;
    // Both kinds of error are told apart by their dynamic type, so `error` must refer to the
    // exception as it was caught; a copy made as std::exception would lose the type and get the
    // plain heading.
    if (dynamic_cast<const pelk::EJobEndNotSeen*>(&error) != nullptr) {
        // Read from the account at the time of the call, so an undo recorded later is missing from
        // the words. Without an account the list is empty.
        const std::vector<std::string> askedOff =
            account != nullptr ? pelk::classesAskedOff(*account) : std::vector<std::string>{};
        return heading.substr(0, end) + " - " + pelk::askedOffWords(askedOff, instance) + heading.substr(end);
    }
    const auto* notKnown = dynamic_cast<const pelk::EEnableNotKnown*>(&error);
    if (notKnown == nullptr) {
        return heading;
    }
    const std::vector<std::string> classes =
        account != nullptr ? classesNotKnown(*account) : std::vector<std::string>{};
    return heading.substr(0, end) + " - " + notKnown->state() + seeAfter(classes, instance) + heading.substr(end);
}

std::string activateFailureHeading(const std::exception& error, std::int32_t instance)
{
    // Passes no account, so the default argument applies: ChangeAccount::current() is evaluated at
    // this call and must still be the account of the start that failed.
    const std::string heading = enableFailureHeading("Activating Session", error, instance);
    return reportsInJson() ? heading : "Error: " + heading;
}

bool enableFailedAt(const pelk::ChangeAccount* account, const std::string& elementClass)
{
    if (account == nullptr) {
        return false;
    }
    const std::vector<pelk::ChangeRequest>& requests = account->requests();
    // Walks back from the newest request, and the first one that was sent and is not an undo
    // decides alone. With A made, B failed and then an undo of A, the answer is true for B and
    // false for A. If that last request was made, the answer is false even when an earlier one
    // failed.
    for (auto request = requests.rbegin(); request != requests.rend(); ++request) {
        if (!request->undo && request->outcome != pelk::ChangeOutcome::notSent) {
            return request->outcome != pelk::ChangeOutcome::made && request->elementClass() == elementClass;
        }
    }
    return false;
}

void reportFailedUndos(const pelk::ChangeAccount& account, std::int32_t instance)
{
    const std::optional<pelk::FailedUndo> failed = pelk::failedUndo(account, instance);
    if (!failed) {
        return;
    }
    // The reason is passed separately in both modes. Text mode also puts it into the words as a
    // line of its own; in JSON mode the words stay without it, so it is not given twice.
    reportFailure(reportsInJson() ? failed->words : withReasonLine(failed->words, failed->reason), failed->reason);
}

void reportUndosAfterRunningJob(const std::exception& error, const pelk::ChangeAccount& account,
                                std::int32_t instance)
{
    // Limited to this error because enableFailureHeading then says what was asked off, and an undo
    // that did not go through has to be told beside it.
    if (dynamic_cast<const pelk::EJobEndNotSeen*>(&error) != nullptr) {
        reportFailedUndos(account, instance);
    }
}

}  // namespace vantrel
