#include "wsman/certs/Impersonation.h"

#include "platform/impersonation/ConsoleUser.h"

#include <iostream>
#include <utility>

namespace pelk {

ImpersonationGuard::ImpersonationGuard(ImpersonationGuard&& other) noexcept
    : ok(other.ok), impersonating(std::exchange(other.impersonating, false)), verbose(other.verbose) {}

// The process user is the console user, so no identity was taken on and
// there is nothing to revert.
ImpersonationGuard::~ImpersonationGuard() = default;

bool runningAsLocalSystem() { return !platform::impersonation::processUserIsConsoleUser(); }

// There are no terminal sessions whose user could be taken on.
std::vector<std::uint32_t> listActiveSessions(bool /*verbose*/) { return {}; }

ImpersonationGuard impersonateActiveUser(bool verbose) {
    ImpersonationGuard guard;
    guard.verbose = verbose;
    if (!runningAsLocalSystem()) {
        guard.ok = true;
        return guard;
    }
    // No session's user can be taken on (listActiveSessions has none to try).
    if (verbose) std::cerr << "[IMP] No logged-in user token could be obtained from any session" << std::endl;
    return guard;
}

}  // namespace pelk
