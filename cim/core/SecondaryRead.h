// The one rule for the reads a record makes beyond its own instance (an
// association, capabilities, roles, privileges, power data, an owner): each
// ends read, absent or failed, and a record builder must be able to tell the
// last two apart. Absent: the system does not have the class or association,
// so the record's "N/A" is the truth. Failed: anything else went wrong, and
// an empty result would pass for "there is none".
#pragma once

#include "wsman/IClient.h"

#include <exception>
#include <string>
#include <vector>

namespace pelk {

enum class ReadOutcome { read, absent, failed };

// Absent for a status that says the system lacks what was asked for
// (wsa:DestinationUnreachable, an invalid class, an association or
// enumeration refused by the filter dialect or as unsupported, a property
// the instance read has no value for), read for
// status 0, failed for every other status, a failed exchange (status 300:
// lost, unreadable, stalled, timed out) included.
ReadOutcome readOutcome(const CMPIStatus& status);
// The same for what a read raised: ECIMError by its status, EConnectionFailed
// and anything else failed.
ReadOutcome readOutcome(const std::exception& error);

// A read that failed, as the user is told of it.
struct FailedRead {
    // What could not be read (a CIM class name).
    std::string what;
    // The error's text, and why it failed in the words after "Reason: ".
    std::string text;
    std::string reason;
    // The exchange failed below SOAP: later requests would fare no better.
    bool exchangeFailed = false;
    // The error the read raised (or would have raised), to raise it again.
    std::exception_ptr error;
};

// The failed reads of one command on this thread, kept so that the command
// can print what it did read and then say what it could not. While one is
// open, failedRead() notes a failure here and the builder goes on with the
// read's empty result; without one (or under a RaisingReads) the failure is
// raised. Opening one hides the one before until it closes. Not copyable;
// lives on the stack of the thread it was opened on.
class FailedReadLog {
public:
    FailedReadLog();
    ~FailedReadLog();
    FailedReadLog(const FailedReadLog&) = delete;
    FailedReadLog& operator=(const FailedReadLog&) = delete;

    // The log open on this thread; nullptr when none is (or reads raise).
    static FailedReadLog* current();

    void note(FailedRead failure);
    bool empty() const { return failures_.empty(); }
    // Every failure noted since the last take, one per `what`, in order.
    std::vector<FailedRead> take();
    // Forgets the failures given as `reason`: their read is reported elsewhere.
    void forget(const std::string& reason);
    // An exchange failed: a new read would only wait for its own failure.
    bool exchangeFailed() const { return exchangeFailed_; }
    // The error of the first failed exchange (kept when it is taken), which
    // stands for every read not sent after it.
    std::exception_ptr exchangeFailure() const { return exchangeFailure_; }
    // How many failures were noted since the log opened (also those of a
    // `what` noted before, and those taken since).
    std::size_t notes() const { return notes_; }

private:
    FailedReadLog* previous_;
    std::vector<FailedRead> failures_;
    bool exchangeFailed_ = false;
    std::exception_ptr exchangeFailure_;
    std::size_t notes_ = 0;
};

// Whether a read failed after a point of the command: taken before a walk and
// asked after it, it tells a walk that found nothing because its read failed
// (and was noted) from one that found nothing there.
class FailedReadMark {
public:
    FailedReadMark();
    bool failedSince() const;

private:
    std::size_t notes_;
};

// Makes failed reads raise on this thread while it lives (for a listing whose
// sections each stand or fall whole), whatever log is open.
class RaisingReads {
public:
    RaisingReads();
    ~RaisingReads();
    RaisingReads(const RaisingReads&) = delete;
    RaisingReads& operator=(const RaisingReads&) = delete;

private:
    FailedReadLog* hidden_;
    FailedReadLog* outerHidden_;
};

// Notes that reading `what` failed with `failure` in the open log, or raises
// the error the failed enumeration stands for (throwEnumerationFailure)
// when none is open.
void failedRead(const std::string& what, const EnumerationFailure& failure);
// The same for a raised error: call inside its catch block, since without a
// log it is raised again as it was.
void failedRead(const std::string& what, const std::exception& error);
// Inside a catch block: nothing for an absent outcome (the caller's empty
// value is the truth), failedRead for any other.
void failedReadUnlessAbsent(const std::string& what, const std::exception& error);
// Inside a catch block: raises the error being handled again unless its
// outcome is absent, for a caller that must not go on past a failed read.
void rethrowUnlessAbsent(const std::exception& error);

// True when a read should not be sent: an exchange of this command already
// failed and the open log has it.
bool readsCutShort();

// Before a request that changes the system: the first failure noted in the
// open log (also one a RaisingReads hides) and not reported yet is raised (and the log cleared) instead, so
// that nothing is changed on what a failed read did not find (a role's
// privileges sent without those that could not be read). Nothing otherwise.
void raiseUnreportedFailure();

// For a check about to say the system lacks something because reads found
// nothing: raises the first failure noted in the open log (and clears the
// log), or after a failed exchange (reads no longer sent) that exchange's
// error; nothing when no read of this command failed.
void raiseNotedFailure();

// The one way to say that the system lacks `what` (EFunctionNotSupported)
// when that is decided from reads that found nothing: when a read of this
// command failed (noted in the open log), what it found says nothing, so the
// first noted failure is raised instead and the log cleared, and the command
// gives that reason once rather than "not supported" and then the reason
// (raiseNotedFailure).
[[noreturn]] void throwNotSupported(const std::string& what);

// Runs `read`, which gives a container or an optional; its absent outcome
// gives the empty value, its failed one goes through failedRead (and then
// gives the empty value, unless raised).
template <class Read>
auto readOrNothing(const std::string& what, Read read) -> decltype(read())
{
    if (readsCutShort()) {
        return {};
    }
    try {
        return read();
    } catch (const std::exception& error) {
        failedReadUnlessAbsent(what, error);
        return {};
    }
}

}  // namespace pelk
