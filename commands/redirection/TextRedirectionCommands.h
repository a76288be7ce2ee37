// The textredirection command word: "connect" and "disconnect" in text mode
// (an interactive choice of the access point) and in JSON mode (the agent's
// positional request, run as nested commands on the target).
#pragma once

#include <cstdint>

namespace vantrel {

// Lists the access points, reads the user's choice, enables it and starts
// the terminal.
int connectTextRedirection();
// Lists the enabled access points and disables the chosen one.
int disableTextRedirectionInteractive();

// One line of standard input as a number below `limit`; -1 for anything else.
std::int32_t readInstanceChoice(std::int64_t limit);

// JSON "textredirection" "connect"|"disconnect" <instance>. The switch's
// result follows the outcome: a failed request is a failure.
int jsonTextRedirectionCommand();

}  // namespace vantrel
