#include "commands/FailureReport.h"

#include "cim/core/SecondaryRead.h"
#include "core/CatalogCode.h"
#include "core/CommandContext.h"
#include "core/OutputResult.h"

#include <exception>
#include <ostream>

namespace vantrel {

namespace {

int reportFailure(std::int32_t code, const std::string& message, const std::string& verbose)
{
    reportResult(code, message, verbose);
    return -1;
}

bool textOutput()
{
    const CCmdOption& options = CommandContext::instance().optionsForReporting();
    return !(options.jsonMode || options.agentMode);
}

// Text output says why below the status, as for data that could not be
// read; JSON output has it in the error's text, the verbose detail.
int reportLostConnection(std::int32_t code, const pelk::EConnectionFailed& failure, std::string_view fallback)
{
    const std::string message = lostConnectionText(failure, fallback);
    return reportFailure(code, textOutput() ? withReasonLine(message, failure.statusDetail()) : message,
                         failure.what());
}

int runTargetStep(const std::function<int()>& run, const std::string& notFound)
{
    try {
        return run();
    } catch (const pelk::EConnectionFailed& failure) {
        return reportLostConnection(-1, failure, "Connection failed");
    } catch (const pelk::ECIMError& error) {
        return reportReadFailure(notFound, error.what(), error.reason());
    }
}

int runTextCommand(const std::function<int()>& run)
{
    try {
        return run();
    } catch (const pelk::EConnectionFailed& failure) {
        return reportLostConnection(numberOf(CatalogCode::CouldNotEstablishConnection), failure,
                                    "Connection failed (DASH System may not have responded)");
    } catch (const std::exception& error) {
        return reportCaughtFailure("Error: Operation failed", error, numberOf(CatalogCode::OperationFailed));
    }
}

int runJsonCommand(const std::function<int()>& run)
{
    try {
        return run();
    } catch (const pelk::EConnectionFailed& failure) {
        // Why, as a read failure's reason is given: the detail the status's
        // text lacks, else the status itself (a reply cut or lost).
        return reportFailure(-1, failure.what(),
                             failure.statusDetail().empty() ? failure.reason() : failure.statusDetail());
    } catch (const std::exception& error) {
        return reportFailure(-1, error.what(), error.what());
    }
}

}  // namespace

std::string withReasonLine(const std::string& message, const std::string& reason)
{
    return reason.empty() ? message : message + "\nReason: " + reason;
}

int reportReadFailure(const std::string& message, const std::string& verbose, const std::string& reason)
{
    // The instances asked for could not be read: this not-found says so
    // with the reason, so the same failure is not said again as a failed read.
    pelk::FailedReadLog* log = pelk::FailedReadLog::current();
    if (log != nullptr && !reason.empty()) {
        log->forget(reason);
    }
    // One message, so the log keeps the reason with it.
    return reportFailure(-1, textOutput() ? withReasonLine(message, reason) : message, verbose);
}

std::string reasonOf(const std::exception& error)
{
    if (const auto* clientError = dynamic_cast<const pelk::EPELKError*>(&error)) {
        return clientError->reason();
    }
    return error.what();
}

int reportCaughtFailure(const std::string& message, const std::exception& error, std::int32_t code,
                        const std::string& advice)
{
    return reportFailure(code, textOutput() ? withReasonLine(message, reasonOf(error)) : message,
                         error.what() + (refusedByMethod(error) ? advice : std::string()));
}

bool refusedByMethod(const std::exception& error)
{
    return dynamic_cast<const pelk::EFunctionReturnedWithFailure*>(&error) != nullptr;
}

void printReasonLine(std::ostream& out, const std::exception& error)
{
    const std::string reason = reasonOf(error);
    if (!reason.empty()) {
        out << "Reason: " << reason << "\n";
    }
}

std::string lostConnectionText(const pelk::EConnectionFailed& failure, std::string_view fallback)
{
    const std::string status = failure.statusMessage();
    return "Error: " + (status.empty() ? std::string(fallback) : status);
}

int runReportingFailures(FailureScope scope, const std::function<int()>& run, const std::string& notFound)
{
    switch (scope) {
    case FailureScope::targetStep:
        return runTargetStep(run, notFound);
    case FailureScope::textCommand:
        return runTextCommand(run);
    case FailureScope::jsonCommand:
        break;
    }
    return runJsonCommand(run);
}

}  // namespace vantrel
