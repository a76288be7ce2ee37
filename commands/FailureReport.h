// The reporting boundary of the command layer: runs a command step and turns
// what it throws into the report the user has always seen at that point, so
// no caller words a lost connection or a failed operation of its own.
#pragma once

#include "wsman/PelkError.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

namespace vantrel {

enum class FailureScope {
    // A target being opened and walked: a lost connection as "Error: <status>"
    // ("Error: Connection failed" without one) and, in text output, the line
    // "Reason: <detail>" when its status has one, a CIM error as the step's
    // not-found message with its reason (reportReadFailure), both with the
    // error's text as the verbose detail and -1. Anything else passes on to
    // the enclosing scope.
    targetStep,
    // A text-mode command: a lost connection as 5002 "Error: <status>"
    // ("... DASH System may not have responded" without one) with the same
    // "Reason:" line, any other standard exception as 4114 "Error: Operation
    // failed" with its reason line; -1.
    textCommand,
    // A JSON-mode command: any standard exception as -1 with its own text, in
    // ErrorMessage and in VerboseMessage; a lost connection's status detail
    // (why, when its status does not say) as the verbose detail.
    jsonCommand,
};

// `message` and, when `reason` is not empty, the line "Reason: <reason>"
// below it: how text output says why data could not be read.
std::string withReasonLine(const std::string& message, const std::string& reason);

// Reports data that could not be read, with code -1: `message` is what the
// place has always said (a not-found text), `verbose` the failure's text as
// verbose detail. Text output adds the line "Reason: <reason>" at every
// verbosity when `reason` is not empty (empty: nothing failed, the data are
// just not there); JSON output carries the failure in VerboseMessage. A failed
// read of the open log with the same reason is taken as said. Gives -1.
int reportReadFailure(const std::string& message, const std::string& verbose, const std::string& reason);

// The words a user reads after "Reason: " for a caught error: a client
// error's reason(), any other exception's own text.
std::string reasonOf(const std::exception& error);

// Reports a failed step of a command, with code -1 unless given: text output
// prints `message` and the line "Reason: <reason>" below it at every
// verbosity (-v adds the error's text as before); JSON output carries the
// error's text in VerboseMessage. `advice` follows the error's text when the
// system refused the method itself (refusedByMethod). Gives -1.
int reportCaughtFailure(const std::string& message, const std::exception& error, std::int32_t code = -1,
                        const std::string& advice = "");

// Whether `error` is a method's own failure code: the system ran the method
// and refused what it was asked. Advice about the request (an offset, a
// range) fits only then, never a read that failed on the way to it.
bool refusedByMethod(const std::exception& error);

// Prints "Reason: <reason>" on `out` for text output that words its own
// failure heading; nothing for an empty reason.
void printReasonLine(std::ostream& out, const std::exception& error);

// Runs `run` inside `scope`; `notFound` is the target step's not-found message.
int runReportingFailures(FailureScope scope, const std::function<int()>& run, const std::string& notFound = "");

// "Error: " and the lost connection's status, or `fallback` when it carries none.
std::string lostConnectionText(const pelk::EConnectionFailed& failure, std::string_view fallback);

}  // namespace vantrel
