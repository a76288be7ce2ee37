// The viewer's check run (LumikonCommandLine.h, kLumikonCheckOption) as a KVM
// start asks it before it changes the managed system: Lumikon started with
// the check option and the command line the start will hand it, its output
// read for its reason, and ended when it has not ended by the limit. The one
// start is the system's verdict on the program as well: a program the kernel
// or its loader refuses is told apart from the viewer's own refusal. Nothing
// here prints.
#pragma once

#include "redirection/LumikonCommandLine.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

struct LumikonCheckVerdict {
    enum class Kind {
        // The session could start here: the check run ended with 0.
        Ready,
        // The viewer's own refusal: `exitCode` is one of its codes
        // (viewer/app/ViewerExitCodes.h), `reason` its words.
        Refused,
        // The system did not start the program, or it ended before it
        // answered (its loader refused it, a signal ended it, an exit code
        // that is no answer of the viewer's): `reason` is the end of a
        // sentence about the program ("it is a folder", "the system does not
        // start it: ...").
        NotStarted,
        // It had not ended by the limit and was ended (SIGKILL).
        NoAnswer,
    };
    Kind kind = Kind::NotStarted;
    int exitCode = 0;
    std::string reason;
};

// How long the check run may take (LumikonCommandLine.h): to load, up to
// its line that it opens its display, and from there to its end.
struct LumikonCheckLimits {
    std::chrono::milliseconds load = kLumikonCheckLoadLimit;
    std::chrono::milliseconds display = kLumikonCheckDisplayLimit;
};

// One check run: `program` started with kLumikonCheckOption and `words`
// (standard input /dev/null, its output read here, none of our other
// descriptors) when it is made, so that a start may do other work meanwhile
// (its exchanges with the managed system), and its verdict had once that is
// done. A run whose verdict was not had is ended (SIGKILL) and reaped when it
// goes; no process is left behind.
class LumikonCheckRun {
public:
    LumikonCheckRun(std::string program, std::vector<std::string> words, const LumikonCheckLimits& limits = {});
    ~LumikonCheckRun();
    LumikonCheckRun(const LumikonCheckRun&) = delete;
    LumikonCheckRun& operator=(const LumikonCheckRun&) = delete;

    const std::string& program() const { return program_; }
    const std::vector<std::string>& words() const { return words_; }

    // Waits for the run's end within its limits (counted from its start),
    // reading its output meanwhile, and judges it. Call it once. Blocks. On
    // a thread that may be interrupted (platform/Interruption.h) an
    // interruption ends the run and throws platform::EInterrupted.
    LumikonCheckVerdict verdict();

private:
    struct Running;

    std::string program_;
    std::vector<std::string> words_;
    LumikonCheckLimits limits_;
    // Set when the program could not be started at all.
    std::optional<LumikonCheckVerdict> unstarted_;
    std::unique_ptr<Running> running_;
};

// A check run made and waited for at once.
LumikonCheckVerdict runLumikonCheck(const std::string& program, const std::vector<std::string>& words,
                                    const LumikonCheckLimits& limits = {});

}  // namespace vantrel
