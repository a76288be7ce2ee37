// The outside programs the portal may choose instead of the built-in viewer
// that are started here (PuTTY and the legacy viewer): their argument
// vectors, and the runs that start them and wait for their end on the
// viewer-wait thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Secret.h"
#include "redirection/PasswordFile.h"

namespace lumikon {

struct PuttyLaunch {
    std::string program;
    // Lower case, as PuTTY's switch spells it.
    std::string protocol;
    std::string port;
    std::string host;
    std::string userName;
    platform::Secret password;
    // The password's file, made by preparePuttyPasswordFile.
    std::unique_ptr<vantrel::PasswordFile> passwordFile{};
};

// Makes the owner-only file the password will reach PuTTY in, when there is
// a password and it is not made yet, so that a TMPDIR that cannot hold it
// shows before the launch changes anything (the portal's token refreshes).
// False after logging and saying on standard error why.
bool preparePuttyPasswordFile(PuttyLaunch& launch);

// The program, -protocol, -P port, host, then -l user and -pwfile file when
// there is a user or a password file. The password itself never goes on the
// command line, which every local user can read. PuTTY has no "--": host,
// port and user must have passed the checks of LaunchValueChecks.h, which
// the launch applies before it builds a PuttyLaunch.
std::vector<std::string> puttyArguments(const PuttyLaunch& launch, const std::string& passwordFile);

// Start the program and wait for its end; false when it could not be
// started (nothing ran). The password, if any, reaches PuTTY in an
// owner-only file (preparePuttyPasswordFile's, else made now) removed
// after its end.
bool runPutty(PuttyLaunch& launch);
// Whether PuTTY names `protocol` (lower case) as a connection protocol of
// its own; the refusal is logged when it does not. Only those may become
// PuTTY's switch, so that no other switch can be slipped in.
bool puttyProtocolTaken(const std::string& protocol);
bool runLegacyViewer(const std::string& program, const std::string& host);

}  // namespace lumikon
