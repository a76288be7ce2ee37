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

void reportFailedUndos(const pelk::ChangeAccount& account, const std::string& target, std::int32_t instance)
{
    for (const pelk::ChangeRequest& request : account.requests()) {
        const bool refused = request.outcome == pelk::ChangeOutcome::refused;
        // An undo whose job had not ended may yet be made: its state is not known.
        if (!request.undo || (!refused && request.outcome != pelk::ChangeOutcome::notKnown &&
                              request.outcome != pelk::ChangeOutcome::running)) {
            continue;
        }
        const std::string element = request.element.substr(request.element.find_last_of('/') + 1);
        const std::string message = "Error: Disabling " + element +
                                    (refused ? " - it is left enabled" : " - its state is not known") +
                                    "; see it with '-t " + target + "[" +
                                    std::to_string(instance < 0 ? 0 : instance) + "] show'";
        const CCmdOption& options = CommandContext::instance().optionsForReporting();
        const bool json = options.jsonMode || options.agentMode;
        reportFailure(json ? message : withReasonLine(message, request.reason), request.reason);
    }
}

void reportUndosAfterRunningJob(const std::exception& error, const pelk::ChangeAccount& account,
                                const std::string& target, std::int32_t instance)
{
    if (dynamic_cast<const pelk::EJobNotEnded*>(&error) != nullptr) {
        reportFailedUndos(account, target, instance);
    }
}

}  // namespace vantrel
