// Reports of the open step of a target.
#include "commands/TargetStep.h"

#include "core/CommandContext.h"
#include "core/OutputResult.h"
#include "wsman/PelkError.h"

namespace vantrel {

int reportTargetNotFound(const TargetStep& step)
{
    reportResult(-1, step.notFound, "");
    return -1;
}

void setTargetIndex(std::uint64_t index) { CommandContext::instance().targetIndex = index; }

int guardOpenStep(const TargetStep& step, const std::function<int()>& open)
{
    try {
        return open();
    } catch (const pelk::EConnectionFailed& failure) {
        std::string detail = failure.statusMessage();
        if (detail.empty()) {
            detail = "Connection failed";
        }
        reportResult(-1, "Error: " + detail, failure.what());
        return -1;
    } catch (const pelk::ECIMError& error) {
        reportResult(-1, step.notFound, error.what());
        return -1;
    }
}

}  // namespace vantrel
