// How a command says that some of what it shows could not be read: the
// failed reads the object layer noted (cim/core/SecondaryRead.h) become
// "Error: could not read <what>" with its "Reason: ..." line, and the
// command fails.
#pragma once

#include "cim/core/SecondaryRead.h"
#include "core/JsonSerializable.h"

#include <exception>
#include <functional>
#include <optional>
#include <string>

namespace vantrel {

// Keeps the failed reads of a command that may run outside the target walk
// (which opens a log for the whole command): while it lives a log is open, so
// the reads note their failures for reportFailedReads instead of raising them.
class CommandReadLog {
public:
    CommandReadLog();

private:
    std::optional<pelk::FailedReadLog> own_;
};

// True when a read of the thread's command failed and is not reported yet.
bool failedReadsNoted();

// Reports the failed reads noted in the thread's open log and clears them:
// in text output each as "Error: could not read <what>" and "Reason: <why>"
// on standard error, in JSON output the first as an OutputResult with -1 and
// the failure in VerboseMessage. -1 when it reported any, else 0.
int reportFailedReads();

// At the end of a menu's listing the user then chooses from: reports the
// failed reads noted so far under it, as reportFailedReads does, so that the
// change chosen next is judged on its own reads and not refused for what the
// listing alone showed. The command still fails (runNotingFailedReads).
// -1 when it reported any, else 0.
int reportListingReads();

// Reports that reading `what` failed with `error` (a failed outcome, caught
// by the caller) together with what the open log holds, as reportFailedReads
// does; without an open log the failure is still reported, never raised.
// Gives -1.
int reportFailedRead(const std::string& what, const std::exception& error);

// Runs a command with a log of its own open, so the reads it makes note their
// failures (or say them as the not-found they cause), and then reports what
// was noted and not yet said: a command whose reads failed never ends in
// success. The command's result, or -1 after a failed read.
int runNotingFailedReads(const std::function<int()>& run);

// "show" of a record whose reads may have failed: text output prints the
// record, then reports the failed reads; JSON output writes the record only
// when nothing failed (a document without its failed rows would pass for
// the whole record), else the failure. 0, or -1 after a failed read.
int showReadRecord(const IJsonSerializable& record, bool jsonOutput);

}  // namespace vantrel
