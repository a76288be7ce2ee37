// The heading of a failed text or USB redirection enable.
#include "commands/redirection/EnableFailure.h"

#include "cim/services/RedirectionEnable.h"

namespace vantrel {

std::string enableFailureHeading(const std::string& heading, const std::exception& error, const std::string& target,
                                 std::int32_t instance)
{
    const auto* notKnown = dynamic_cast<const pelk::EEnableNotKnown*>(&error);
    if (notKnown == nullptr) {
        return heading;
    }
    const std::size_t end = heading.find_last_not_of('\n') + 1;
    return heading.substr(0, end) + " - " + notKnown->state() + "; see " +
           (notKnown->severalStates() ? "them" : "it") + " with '-t " + target + "[" +
           std::to_string(instance < 0 ? 0 : instance) + "] show'" + heading.substr(end);
}

}  // namespace vantrel
