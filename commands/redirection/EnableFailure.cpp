// The heading of a failed text or USB redirection enable.
#include "commands/redirection/EnableFailure.h"

#include "cim/core/MethodCalls.h"
#include "cim/services/RedirectionEnable.h"
#include "commands/FailureReport.h"
#include "core/CommandContext.h"
#include "core/OutputResult.h"

namespace vantrel {

std::string enableFailureHeading(const std::string& heading, const std::exception& error, const std::string& target,
                                 std::int32_t instance)
{
    const std::size_t end = heading.find_last_not_of('\n') + 1;
    const std::string show = " with '-t " + target + "[" + std::to_string(instance < 0 ? 0 : instance) + "] show'";
    if (dynamic_cast<const pelk::EJobNotEnded*>(&error) != nullptr) {
        return heading.substr(0, end) + " - its job had not ended; it is asked off; see it" + show +
               heading.substr(end);
    }
    const auto* notKnown = dynamic_cast<const pelk::EEnableNotKnown*>(&error);
    if (notKnown == nullptr) {
        return heading;
    }
    return heading.substr(0, end) + " - " + notKnown->state() + "; see " +
           (notKnown->severalStates() ? "them" : "it") + show + heading.substr(end);
}

namespace {

bool reportsInJson()
{
    const CCmdOption& options = CommandContext::instance().optionsForReporting();
    return options.jsonMode || options.agentMode;
}

}  // namespace

std::string activateFailureHeading(const std::exception& error, const std::string& target, std::int32_t instance)
{
    const std::string heading = enableFailureHeading("Activating Session", error, target, instance);
    const bool running = dynamic_cast<const pelk::EJobNotEnded*>(&error) != nullptr;
    return running && !reportsInJson() ? "Error: " + heading : heading;
}

namespace {

// Whether the start's account holds a redirection service it enabled and
// sent nothing for since: an undo whose outcome is not known stops the
// service's own disable.
bool serviceLeftEnabled(const pelk::ChangeAccount* account)
{
    if (account == nullptr) {
        return false;
    }
    for (const pelk::ChangeRequest& request : account->requests()) {
        if (request.elementClass().ends_with("RedirectionService") && account->outstanding(request.element)) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::string undoFailureHeading(const std::string& target, std::int32_t instance, bool notKnown,
                               const pelk::ChangeAccount* account)
{
    const std::string where = "-t " + target + "[" + std::to_string(instance < 0 ? 0 : instance) + "] show'";
    const std::string show = "; see it with '" + where;
    if (notKnown && serviceLeftEnabled(account)) {
        // The lost enable's own words: the access point not known, the service on.
        const std::string name = target == "usbredirection" ? "USB Redirection" : "Text Redirection";
        return std::string(target == "usbredirection" ? "Error: Disabling USBR SAP" : "Error: Disabling Session") +
               " - the state of the " + name + " access point is not known, and the " + name +
               " service it enabled is left enabled; see them with '" + where;
    }
    if (target == "usbredirection") {
        return notKnown ? "Error: Disabling USBR SAP - its state is not known" + show
                        : std::string("Error: Failed to disable USBR SAP");
    }
    return notKnown ? "Error: Disabling Session - the state of Text Redirection is not known" + show
                    : "Error: Disabling Session - Text Redirection is left enabled" + show;
}

void reportFailedUndos(const pelk::ChangeAccount& account, const std::string& target, std::int32_t instance)
{
    // One line for the start: the words name the redirection, not each element.
    const pelk::ChangeRequest* failed = nullptr;
    bool notKnown = false;
    for (const pelk::ChangeRequest& request : account.requests()) {
        // An undo whose job had not ended may yet be made: its state is not known.
        const bool lost = request.outcome == pelk::ChangeOutcome::notKnown ||
                          request.outcome == pelk::ChangeOutcome::running;
        if (!request.undo || (!lost && request.outcome != pelk::ChangeOutcome::refused)) {
            continue;
        }
        if (failed == nullptr || (lost && !notKnown)) {
            failed = &request;
            notKnown = lost;
        }
    }
    if (failed == nullptr) {
        return;
    }
    const std::string message = undoFailureHeading(target, instance, notKnown, &account);
    // A job still running when its wait ended is entered without a reason of its own.
    const std::string reason = failed->reason.empty() && failed->outcome == pelk::ChangeOutcome::running
                                   ? pelk::EJobNotEnded(failed->method).what()
                                   : failed->reason;
    reportFailure(reportsInJson() ? message : withReasonLine(message, reason), reason);
}

void reportUndosAfterRunningJob(const std::exception& error, const pelk::ChangeAccount& account,
                                const std::string& target, std::int32_t instance)
{
    if (dynamic_cast<const pelk::EJobNotEnded*>(&error) != nullptr) {
        reportFailedUndos(account, target, instance);
    }
}

}  // namespace vantrel
