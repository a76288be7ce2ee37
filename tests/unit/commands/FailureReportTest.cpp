// The reporting boundary: what each scope makes of a lost connection, a CIM
// error and any other failure, and what it lets pass.
#include "commands/FailureReport.h"

#include "core/CommandContext.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <sstream>
#include <stdexcept>

namespace vantrel {
namespace {

// Passes functions that throw, or return a number, to runReportingFailures and compares the
// result, standard output and standard error for each scope. status() makes the error's status
// with or without a message, which decides whether the report quotes that message or uses a text
// of its own. The agentMode flag set in CommandContext moves the report from plain text on
// standard error to JSON on standard output.
pelk::CMPIStatus status(pelk::CMPIrc rc, std::optional<std::string> message = std::nullopt)
{
    return pelk::CMPIStatus{rc, std::move(message)};
}

// Being marked as never returning, it can be the whole body of a lambda that must return int.
[[noreturn]] void loseConnection(const char* message)
{
    // Null means a status with no message at all. It needs its own branch, since a std::string
    // cannot be made from a null pointer.
    if (message == nullptr) {
        throw pelk::EConnectionFailed(status(300));
    }
    throw pelk::EConnectionFailed(status(300, message));
}

TEST(FailureReport, EachScopeReportsWhatTheUserHasAlwaysSeenThere)
{
    struct Case {
        const char* name;
        FailureScope scope;
        std::function<int()> run;
        bool agent;
        // Not always the ErrorCode in the JSON: a lost connection reported to the agent prints
        // 5002 and still returns -1.
        int result;
        std::string out;
        std::string err;
    };
    // Handed to every case but used only for a CIM error in a target step; a lost connection or
    // another failure gets a different first line.
    const std::string notFound = "No matching instance found in 'user[3]'";
    // A CIM error without a message is described by its code, so 6 reads "Not found". One with a
    // message and a detail reads "message (detail)". A lost connection without a message gets a
    // longer text in a text command than in a target step.
    const Case cases[] = {
        {"target step, lost connection", FailureScope::targetStep, [] () -> int { loseConnection("Could not connect"); },
         false, -1, "", "Error: Could not connect\n"},
        {"target step, lost connection without status", FailureScope::targetStep,
         [] () -> int { loseConnection(nullptr); }, false, -1, "", "Error: Connection failed\n"},
        {"target step, CIM error", FailureScope::targetStep,
         [] () -> int { throw pelk::ECIMError(status(pelk::CMPIrc(6))); }, false, -1, "",
         notFound + "\nReason: Not found\n"},
        {"target step, fault with its detail", FailureScope::targetStep,
         [] () -> int { throw pelk::ECIMError({pelk::CMPIrc(6), "wsa:DestinationUnreachable", "no such class"}); },
         false, -1, "", notFound + "\nReason: wsa:DestinationUnreachable (no such class)\n"},
        {"target step, CIM error for the agent", FailureScope::targetStep,
         [] () -> int { throw pelk::ECIMError(status(pelk::CMPIrc(6))); }, true, -1,
         "{\n\t\"ErrorCode\" : -1,\n\t\"ErrorMessage\" : \"" + notFound + "\",\n"
         "\t\"VerboseMessage\" : \"CIM Error : Not found\"\n}",
         ""},
        {"text command, lost connection without status", FailureScope::textCommand,
         [] () -> int { loseConnection(nullptr); }, false, -1, "",
         "Error: Connection failed (DASH System may not have responded)\n"},
        {"text command, lost connection for the agent", FailureScope::textCommand,
         [] () -> int { loseConnection("Could not connect"); }, true, -1,
         "{\n\t\"ErrorCode\" : 5002,\n\t\"ErrorMessage\" : \"Error: Could not connect\",\n"
         "\t\"VerboseMessage\" : \"Connection Failed : Could not connect\"\n}",
         ""},
        {"text command, other failure", FailureScope::textCommand,
         [] () -> int { throw std::runtime_error("boom"); }, false, -1, "",
         "Error: Operation failed\nReason: boom\n"},
        {"JSON command, any failure", FailureScope::jsonCommand,
         [] () -> int { throw std::runtime_error("boom"); }, false, -1, "", "boom\n"},
        {"no failure", FailureScope::textCommand, [] { return 7; }, false, 7, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCmdOption options;
        options.agentMode = c.agent;
        CommandContext::instance().initialize(options, {});
        std::ostringstream out;
        std::ostringstream err;
        std::streambuf* oldOut = std::cout.rdbuf(out.rdbuf());
        std::streambuf* oldErr = std::cerr.rdbuf(err.rdbuf());
        // When nothing is thrown the function's own result comes back unchanged, as the 7 in the
        // last row does.
        const int result = runReportingFailures(c.scope, c.run, notFound);
        // Both streams need their buffers back before out and err are destroyed at the end of this
        // pass.
        std::cout.rdbuf(oldOut);
        std::cerr.rdbuf(oldErr);
        CommandContext::instance().reset();
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(out.str(), c.out);
        EXPECT_EQ(err.str(), c.err);
    }
}

TEST(FailureReport, TargetStepLetsOtherFailuresPassToTheEnclosingScope)
{
    // An enclosing textCommand scope would turn this same exception into "Operation failed" with
    // the reason "boom", as the table above shows.
    EXPECT_THROW(runReportingFailures(FailureScope::targetStep, []() -> int { throw std::runtime_error("boom"); }),
                 std::runtime_error);
}

TEST(FailureReport, LostConnectionTextFallsBackWithoutAStatus)
{
    // "Error: " is put in front of either text, so a fallback is passed without it.
    EXPECT_EQ(lostConnectionText(pelk::EConnectionFailed(status(300, "Timed out")), "fallback"), "Error: Timed out");
    EXPECT_EQ(lostConnectionText(pelk::EConnectionFailed(status(300)), "fallback"), "Error: fallback");
}

}  // namespace
}  // namespace vantrel
