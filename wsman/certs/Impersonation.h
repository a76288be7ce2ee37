// Certificate-store work on behalf of the console user: a thread that runs
// under a service account takes on the identity of the user logged on at the
// console for as long as the guard lives. "[IMP]" lines go to standard error
// when verbose.
#pragma once

#include <cstdint>
#include <vector>

namespace pelk {

class ImpersonationGuard {
public:
    ImpersonationGuard() = default;
    ImpersonationGuard(ImpersonationGuard&& other) noexcept;
    ImpersonationGuard& operator=(ImpersonationGuard&&) = delete;
    ImpersonationGuard(const ImpersonationGuard&) = delete;
    // Ends the impersonation on the thread that began it.
    ~ImpersonationGuard();

    bool ok = false;             // store access may go on
    bool impersonating = false;  // the thread acts as the console user now
    bool verbose = false;
};

// Must be ended on the calling thread.
ImpersonationGuard impersonateActiveUser(bool verbose);
// True when the process runs under an account whose store is not the console user's.
bool runningAsLocalSystem();
// The ids of the active sessions to try, the console's last.
std::vector<std::uint32_t> listActiveSessions(bool verbose);

}  // namespace pelk
