// Reports of the open step of a target.
#include "commands/TargetStep.h"

#include "commands/FailureReport.h"
#include "core/CommandContext.h"

namespace vantrel {

int reportTargetNotFound(const TargetStep& step)
{
    const pelk::EnumerationFailure failure = step.connection.lastEnumerationFailure();
    return reportReadFailure(step.notFound, failure.text, failure.reason);
}

void setTargetIndex(std::uint64_t index) { CommandContext::instance().targetIndex = index; }

int guardOpenStep(const TargetStep& step, const std::function<int()>& open)
{
    return runReportingFailures(FailureScope::targetStep, open, step.notFound);
}

}  // namespace vantrel
