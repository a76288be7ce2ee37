/*
 * Works out which FIFO the password comes from, reads it a bounded number of times, and explains a
 * failure afterwards. The three functions share no state: the caller passes the same path to the
 * reading and to the explanation, so both concern one FIFO.
 */
#include "launcher/PasswordPipe.h"

#include "platform/Clock.h"
#include "platform/ipc/FifoText.h"
#include "viewer/handover/VncHandover.h"

#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace lumikon {

std::string passwordPipePath()
{
    const char* configured = std::getenv(kPasswordPipeVariable);
    if (configured != nullptr && *configured != '\0') {
        return configured;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string folder = runtime != nullptr && *runtime != '\0'
                                   ? std::string(runtime)
                                   : "/run/user/" + std::to_string(::getuid());
    return folder + "/myNorvexNamedPipe";
}

platform::Secret fetchPassword(const std::string& pipePath, HandoverLog& log, std::chrono::milliseconds readWait)
{
    for (int attempt = 0; attempt < kPasswordTries; ++attempt) {
        platform::Secret password = platform::readFifoText(pipePath, kTvnPasswordLimit, readWait);
        log.info("\r\nchecking for password...");
        // Even the try that succeeded waits: the viewer starts one interval after the password came.
        platform::clock().sleepFor(kPasswordTryInterval);
        // An empty read just uses up a try, whatever its cause; when all 20 come back empty, the
        // sleeps alone add up to 40 seconds.
        if (!password.empty()) {
            return password;
        }
    }
    return platform::Secret();
}

std::string missingPasswordReason(const std::string& pipePath)
{
    // Looked up only after the tries, so this tells what is at the path now, not what each read
    // met.
    struct stat facts = {};
    if (::lstat(pipePath.c_str(), &facts) != 0) {
        return pipePath + " does not exist";
    }
    if (!S_ISFIFO(facts.st_mode)) {
        return pipePath + " is not a FIFO";
    }
    return "nothing was sent on " + pipePath;
}

}  // namespace lumikon
