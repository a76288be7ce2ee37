// Starting the terminal program (PuTTY, or what VANTREL_TERMINAL_PROGRAM
// names) for a text console and waiting until the user closes it. A one-time
// password goes to it in an owner-only file (-pwfile), never on its command
// line, where every local user could read it.
#pragma once

#include "platform/Secret.h"

#include <string>
#include <vector>

namespace vantrel {

// Starts the arguments, shows "Command: " with them when verbose, and waits.
// 0 when the program started (whatever its exit code), -1 when it did not.
int runTerminalProgram(std::vector<std::string> arguments, bool verbose);

// The SSH arguments with "-pwfile" and a file holding `password`, which is
// overwritten and removed once the program has ended. -1 when the file
// cannot be made or the program does not start.
int runTerminalWithPassword(const std::string& terminal, const std::string& host, const std::string& port,
                            const std::string& user, const platform::Secret& password, bool verbose);

}  // namespace vantrel
