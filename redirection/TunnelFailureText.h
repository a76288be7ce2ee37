// What the console tells the user when no attempt of a session's tunnel
// opened its forward channel: how far the last attempt got, with what the
// failing step reported.
#pragma once

#include "redirection/SSHConnection.h"

#include <string>

namespace vantrel {

// One sentence without its full stop; `where` is "host:port" of the SSH
// server. An outcome that is still `running` (no attempt had ended when the
// session was stopped) says so.
std::string tunnelFailureText(const TunnelOutcome& outcome, const std::string& where);

}  // namespace vantrel
