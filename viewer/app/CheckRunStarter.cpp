#include "viewer/app/CheckRunStarter.h"

#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>

#include "viewer/app/ViewerExitCodes.h"

namespace lumikon {

void endWithStarter() {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // A starter that ended before the line above is seen here: the kernel
    // would not tell of it. A terminal or a file is never hung up this way.
    // Nobody is left to read the code.
    pollfd output{STDOUT_FILENO, 0, 0};
    if (::poll(&output, 1, 0) == 1 && (output.revents & (POLLHUP | POLLERR)) != 0) ::_exit(kNoDisplayExitCode);
}

}  // namespace lumikon
