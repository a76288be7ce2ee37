#include "platform/CoreDumpWithholding.h"

#include <atomic>

#include <sys/prctl.h>

namespace platform {

void withholdCoreDumps() noexcept
{
    static std::atomic<bool> withheld{false};
    if (withheld.load(std::memory_order_relaxed)) return;
    // It cannot fail for a value of 0; a failure would leave the process
    // as it was, so it is tried again next time.
    if (::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0) withheld.store(true, std::memory_order_relaxed);
}

}  // namespace platform
