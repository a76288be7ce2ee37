/*
 * Turns reads that failed during a command into messages and an exit code of -1. Failures gather
 * in the current FailedReadLog, and reportFailedReads takes them out and reports them, all of them
 * in text mode but only the first in JSON. The other functions decide when that happens relative
 * to the command's own output.
 */
#include "commands/FailedReadReport.h"

#include "cim/core/SecondaryRead.h"
#include "commands/FailureReport.h"
#include "core/CommandContext.h"
#include "core/MessageCatalog.h"
#include "core/OutputResult.h"

namespace vantrel {

namespace {

bool reportsJson()
{
    const CCmdOption& options = CommandContext::instance().optionsForReporting();
    return options.jsonMode || options.agentMode;
}

std::string couldNotRead(const pelk::FailedRead& failure)
{
    return CMessageCatalog::format(CatalogCode::CouldNotRead, failure.what);
}

}  // namespace

CommandReadLog::CommandReadLog()
{
    // Opens a log only when none is current, so nested scopes keep noting into the outer one.
    if (pelk::FailedReadLog::current() == nullptr) {
        own_.emplace();
    }
}

bool failedReadsNoted()
{
    const pelk::FailedReadLog* log = pelk::FailedReadLog::current();
    return log != nullptr && !log->empty();
}

int reportFailedReads()
{
    pelk::FailedReadLog* log = pelk::FailedReadLog::current();
    if (log == nullptr || log->empty()) {
        return 0;
    }
    const std::vector<pelk::FailedRead> failures = log->take();
    if (reportsJson()) {
        // One document: the first failure stands for the command.
        const pelk::FailedRead& first = failures.front();
        return reportReadFailure(couldNotRead(first), first.text, first.reason);
    }
    for (const pelk::FailedRead& failure : failures) {
        reportReadFailure(couldNotRead(failure), failure.text, failure.reason);
    }
    return -1;
}

int reportListingReads() { return reportFailedReads(); }

int reportFailedRead(const std::string& what, const std::exception& error)
{
    // Must exist before the failure is noted, so that there is a log to receive it.
    const CommandReadLog log;
    pelk::failedRead(what, error);
    return reportFailedReads();
}

int runNotingFailedReads(const std::function<int()>& run)
{
    pelk::FailedReadLog failedReads;
    // If run gives 0 but has already reported a failure itself, the log is empty and only notes()
    // still turns the result into -1.
    const int result = run();
    // A failure said during the run (a menu's listing) fails it as well.
    return reportFailedReads() != 0 || failedReads.notes() != 0 ? -1 : result;
}

int showReadRecord(const IJsonSerializable& record, bool jsonOutput)
{
    // Checked before writing, so JSON output stays a single document.
    if (jsonOutput && failedReadsNoted()) {
        return reportFailedReads();
    }
    if (jsonOutput) {
        writeJson(&record);
        return 0;
    }
    record.print(CommandContext::instance().getOptions().verbose);
    return reportFailedReads();
}

}  // namespace vantrel
