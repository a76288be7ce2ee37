#include "platform/CoreDumpWithholding.h"

#include <sys/prctl.h>

namespace platform {

void withholdCoreDumps() noexcept
{
    // Asked each time rather than remembered: whatever made the process
    // dumpable again since (a sanitizer's leak check does, for a moment)
    // is undone with the next secret.
    if (::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) != 0) ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

}  // namespace platform
