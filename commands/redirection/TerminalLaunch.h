// Starting the terminal program (PuTTY, or what VANTREL_TERMINAL_PROGRAM
// names) for a text console and waiting until the user closes it. A one-time
// password goes to it in an owner-only file (-pwfile), never on its command
// line, where every local user could read it.
#pragma once

#include "platform/Secret.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

class PasswordFile;

// The result of a terminal program that started but whose session failed.
inline constexpr int kTerminalFailed = -2;

// Why the terminal program `terminal` cannot serve, as its message ("Error:
// PuTTY binary not found at path: ...", or "... cannot be run: " and why,
// for a folder or a file we may not execute, or "... cannot start here: no
// display to show its window on..." for a window program whose display does
// not open); empty when it can be started. Blocks while the display is asked
// (ProgramDisplay.h).
std::string terminalProgramRefusal(const std::string& terminal);

// Why the TelnetS helper ssl_client cannot serve, as its message: none on
// PATH, or the one a start would take cannot be run (and why); empty when
// it can be started.
std::string sslClientRefusal();

// The answers one text start has had about its programs: each is asked of
// the system once (a trial start, before anything on the managed system is
// changed), and the start launches it on that answer. A program changed
// since (after the reboot, say) fails its own launch, which says why.
class TerminalProgramChecks {
public:
    // terminalProgramRefusal(terminal), asked once for that path.
    std::string terminalRefusal(const std::string& terminal);
    // sslClientRefusal(), asked once.
    std::string sslClientRefusal();

private:
    struct Answer {
        std::string program;
        std::string refusal;
    };
    std::optional<Answer> terminal_;
    std::optional<std::string> sslClient_;
};

// Starts the arguments, shows "Command: " with them when verbose, and waits.
// 0 when the program ended with exit code 0; -1 when it did not start (said
// with the reason);
// kTerminalFailed, with the exit code on standard error, when it ended with
// another code or by a signal (PuTTY's tools end with 1 when they abandon a
// connection, for instance over a host key they cannot confirm).
int runTerminalProgram(std::vector<std::string> arguments, bool verbose);

// The file a one-time password will reach the terminal program in, made
// (and written to) in TMPDIR now, before the start changes anything; null
// when TMPDIR cannot hold it, with `refusal` set ("Error: Cannot hand the
// one-time password to the terminal program: " and why).
std::unique_ptr<PasswordFile> makeTerminalPasswordFile(std::string& refusal);

// The SSH arguments with "-pwfile" and `file`, into which `password` is
// written first; the file is overwritten and removed once the program has
// ended. As runTerminalProgram; also -1 when the password cannot be
// written (said with why).
int runTerminalWithPassword(const std::string& terminal, const std::string& host, const std::string& port,
                            const std::string& user, std::unique_ptr<PasswordFile> file,
                            const platform::Secret& password, bool verbose);

}  // namespace vantrel
