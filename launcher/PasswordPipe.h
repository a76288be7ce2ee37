// The TVN viewer's password as BrindoSetup fetches it: from a FIFO that a
// program outside this system serves, tried a number of times a while apart.
#pragma once

#include "platform/Secret.h"
#include "viewer/handover/HandoverLog.h"

#include <chrono>
#include <string>

namespace lumikon {

// Names the FIFO in place of the default.
inline constexpr const char* kPasswordPipeVariable = "VANTREL_PASSWORD_PIPE";
inline constexpr int kPasswordTries = 20;
inline constexpr std::chrono::seconds kPasswordTryInterval{2};
// How long one try waits for a peer that is connected (or about to be) and
// has not sent the password yet.
inline constexpr std::chrono::milliseconds kPasswordReadWait{1000};

// $VANTREL_PASSWORD_PIPE when set and not empty, else "myNorvexNamedPipe" in
// the user's runtime folder ($XDG_RUNTIME_DIR, or /run/user/UID without it).
std::string passwordPipePath();

// Up to kPasswordTries reads of the FIFO, each followed by "\r\nchecking for
// password..." and a sleep of kPasswordTryInterval on the program's clock,
// until one gives a non-empty text (at most 63 characters). Empty when none
// did.
platform::Secret fetchPassword(const std::string& pipePath, HandoverLog& log,
                               std::chrono::milliseconds readWait = kPasswordReadWait);

// Why the tries gave no password, as the user can act on it: the FIFO is
// missing, is something else (a symbolic link counts as that: it is never
// followed), or nobody wrote to it.
std::string missingPasswordReason(const std::string& pipePath);

}  // namespace lumikon
