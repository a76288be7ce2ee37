// Telling an absent secondary read from a failed one, and keeping the failed ones.
#include "cim/core/SecondaryRead.h"

#include "wsman/PelkError.h"
#include "wsman/ValueErrors.h"

#include <algorithm>
#include <string_view>

namespace pelk {

namespace {

thread_local FailedReadLog* openLog = nullptr;
// The log that the innermost RaisingReads hides: its failures still hold
// back a change (raiseUnreportedFailure).
thread_local FailedReadLog* raisingHidden = nullptr;

// Subcodes by which a system refuses a request it cannot serve in that form:
// the association filter itself, or an association class outside a filter.
constexpr std::string_view kRefusals[] = {"wsen:FilterDialectRequestedUnavailable", "wsen:CannotProcessFilter",
                                          "wsman:UnsupportedFeature"};

bool isRefusal(const std::optional<std::string>& message)
{
    return message && std::find(std::begin(kRefusals), std::end(kRefusals), *message) != std::end(kRefusals);
}

// The error a failed enumeration stands for (one without a status still failed).
std::exception_ptr raisedBy(const EnumerationFailure& failure)
{
    try {
        throwEnumerationFailure(failure);
        throw ECIMError(CMPIStatus{CMPI_RC_ERR_FAILED, failure.text});
    } catch (...) {
        return std::current_exception();
    }
}

CMPIStatus statusOf(const ECIMError& error)
{
    return CMPIStatus{static_cast<CMPIrc>(error.statusCode()), error.statusMessage()};
}

}  // namespace

ReadOutcome readOutcome(const CMPIStatus& status)
{
    switch (status.rc) {
    case CMPI_RC_OK:
        return ReadOutcome::read;
    case CMPI_RC_ERR_NOT_FOUND:
    case CMPI_RC_ERR_INVALID_CLASS:
    // Said only of an instance that was read whole but has no value for the
    // property (the reply left it out or sent it nil): no fault maps to it.
    case CMPI_RC_ERR_NO_SUCH_PROPERTY:
        return ReadOutcome::absent;
    default:
        return isRefusal(status.msg) ? ReadOutcome::absent : ReadOutcome::failed;
    }
}

ReadOutcome readOutcome(const std::exception& error)
{
    if (dynamic_cast<const EConnectionFailed*>(&error) != nullptr) {
        return ReadOutcome::failed;
    }
    if (const auto* cimError = dynamic_cast<const ECIMError*>(&error)) {
        return readOutcome(statusOf(*cimError));
    }
    // The system lacks the operation, or the value is not there: nothing
    // went wrong on the way.
    if (dynamic_cast<const EFunctionNotSupported*>(&error) != nullptr ||
        dynamic_cast<const EInvalidValueObject*>(&error) != nullptr ||
        dynamic_cast<const ECIMInvalidData*>(&error) != nullptr) {
        return ReadOutcome::absent;
    }
    return ReadOutcome::failed;
}

FailedReadLog::FailedReadLog() : previous_(openLog) { openLog = this; }

FailedReadLog::~FailedReadLog() { openLog = previous_; }

FailedReadLog* FailedReadLog::current() { return openLog; }

void FailedReadLog::note(FailedRead failure)
{
    ++notes_;
    exchangeFailed_ = exchangeFailed_ || failure.exchangeFailed;
    if (failure.exchangeFailed && !exchangeFailure_) {
        exchangeFailure_ = failure.error;
    }
    const bool known = std::any_of(failures_.begin(), failures_.end(),
                                   [&](const FailedRead& noted) { return noted.what == failure.what; });
    if (!known) {
        failures_.push_back(std::move(failure));
    }
}

std::vector<FailedRead> FailedReadLog::take()
{
    std::vector<FailedRead> taken;
    taken.swap(failures_);
    return taken;
}

void FailedReadLog::forget(const std::string& reason)
{
    std::erase_if(failures_, [&](const FailedRead& noted) { return noted.reason == reason; });
}

FailedReadMark::FailedReadMark()
    : notes_(FailedReadLog::current() != nullptr ? FailedReadLog::current()->notes() : 0)
{
}

bool FailedReadMark::failedSince() const
{
    const FailedReadLog* log = FailedReadLog::current();
    return log != nullptr && log->notes() > notes_;
}

RaisingReads::RaisingReads() : hidden_(openLog), outerHidden_(raisingHidden)
{
    if (openLog != nullptr) {
        raisingHidden = openLog;
    }
    openLog = nullptr;
}

RaisingReads::~RaisingReads()
{
    openLog = hidden_;
    raisingHidden = outerHidden_;
}

void failedRead(const std::string& what, const EnumerationFailure& failure)
{
    FailedReadLog* log = FailedReadLog::current();
    if (log == nullptr) {
        std::rethrow_exception(raisedBy(failure));
    }
    log->note(FailedRead{what, failure.text, failure.reason, failure.status.rc == CMPI_RC_EXCHANGE_FAILED,
                         raisedBy(failure)});
}

void failedRead(const std::string& what, const std::exception& error)
{
    FailedReadLog* log = FailedReadLog::current();
    if (log == nullptr) {
        throw;
    }
    const auto* pelkError = dynamic_cast<const EPELKError*>(&error);
    log->note(FailedRead{what, error.what(), pelkError != nullptr ? pelkError->reason() : std::string(error.what()),
                         dynamic_cast<const EConnectionFailed*>(&error) != nullptr, std::current_exception()});
}

void failedReadUnlessAbsent(const std::string& what, const std::exception& error)
{
    if (readOutcome(error) != ReadOutcome::absent) {
        failedRead(what, error);
    }
}

void rethrowUnlessAbsent(const std::exception& error)
{
    if (readOutcome(error) != ReadOutcome::absent) {
        throw;
    }
}

void raiseUnreportedFailure()
{
    FailedReadLog* log = openLog != nullptr ? openLog : raisingHidden;
    if (log == nullptr || log->empty()) {
        return;
    }
    const std::vector<FailedRead> failures = log->take();
    if (failures.front().error) {
        std::rethrow_exception(failures.front().error);
    }
    throw ECIMError(CMPIStatus{CMPI_RC_ERR_FAILED, failures.front().text});
}

void raiseNotedFailure()
{
    raiseUnreportedFailure();
    const FailedReadLog* log = FailedReadLog::current();
    if (log != nullptr && log->exchangeFailure()) {
        std::rethrow_exception(log->exchangeFailure());
    }
}

void throwNotSupported(const std::string& what)
{
    raiseNotedFailure();
    throw EFunctionNotSupported(what);
}

bool readsCutShort()
{
    const FailedReadLog* log = FailedReadLog::current();
    return log != nullptr && log->exchangeFailed();
}

}  // namespace pelk
