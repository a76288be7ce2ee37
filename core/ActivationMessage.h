// Whether a redirection target's activate reports its success. The JSON
// switch clears it for good once a command the agent drives its sessions with
// runs; batch entries run at once, one thread each, and read it where the
// message would print.
#pragma once

#include <atomic>

namespace vantrel {

// True at start; never set back to true once cleared.
extern std::atomic<bool> showActivationMessage;

}  // namespace vantrel
