// Reports of the open step of a target.
#include "commands/TargetStep.h"

#include "cim/core/SecondaryRead.h"
#include "commands/FailureReport.h"
#include "core/CommandContext.h"

namespace vantrel {

int reportTargetNotFound(const TargetStep& step)
{
    const pelk::EnumerationFailure failure = step.connection.lastEnumerationFailure();
    // The step's own instances could not be read: its not-found says so with
    // the reason, so the same failure is not said again as a failed read.
    pelk::FailedReadLog* log = pelk::FailedReadLog::current();
    if (log != nullptr && !failure.reason.empty()) {
        log->forget(failure.reason);
    }
    return reportReadFailure(step.notFound, failure.text, failure.reason);
}

void setTargetIndex(std::uint64_t index) { CommandContext::instance().targetIndex = index; }

int guardOpenStep(const TargetStep& step, const std::function<int()>& open)
{
    return runReportingFailures(FailureScope::targetStep, open, step.notFound);
}

}  // namespace vantrel
