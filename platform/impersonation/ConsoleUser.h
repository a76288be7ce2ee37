// Who the console user is for certificate-store access. On Linux the store
// belongs to the user running the program, so no thread ever needs to take
// on another user's identity.
#pragma once

namespace platform::impersonation {

// True when the process's own user is the one whose store is to be used.
bool processUserIsConsoleUser();

}  // namespace platform::impersonation
