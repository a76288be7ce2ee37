#include "launcher/BrindoSetup.h"

#include "launcher/PasswordPipe.h"
#include "viewer/handover/VncHandover.h"

#include <cstring>

namespace lumikon {

namespace {

// The launcher's code for a viewer that was started and has ended: 0 only
// when it ended with 0; otherwise how it ended is said on `failures`.
int viewerEndExit(const std::string& program, const vantrel::ProcessEnd& end, std::FILE* failures)
{
    if (!end.signalled && end.value == 0) {
        return 0;
    }
    if (end.signalled) {
        const char* name = ::sigabbrev_np(end.value);
        std::fprintf(failures, "Error: the viewer %s was killed by signal %d%s%s%s\n", program.c_str(), end.value,
                     name != nullptr ? " (SIG" : "", name != nullptr ? name : "", name != nullptr ? ")" : "");
    } else {
        std::fprintf(failures, "Error: the viewer %s ended with exit code %d\n", program.c_str(), end.value);
    }
    std::fflush(failures);
    return kViewerFailedExit;
}

}  // namespace

int runBrindoSetup(const std::vector<std::string>& arguments, HandoverLog& log, const OutsideViewerPaths& paths,
                   const std::string& pipePath, std::chrono::milliseconds readWait, std::FILE* failures)
{
    vantrel::ProcessEnd ended;
    if (arguments.size() == 2) {
        if (launchBrindo(arguments[1], log, paths, &ended) != 0) {
            return kViewerNotStartedExit;
        }
        return viewerEndExit(paths.brindo, ended, failures);
    }
    if (arguments.size() != 3) {
        log.error("Invalid argument count: " + std::to_string(arguments.size()) + "\n");
        // A line a message: the log escapes a line end inside one.
        std::string_view usage = kBrindoSetupUsage;
        for (std::size_t end = usage.find('\n'); end != std::string_view::npos; end = usage.find('\n')) {
            log.error(usage.substr(0, end + 1));
            usage.remove_prefix(end + 1);
        }
        return kArgumentCountExit;
    }
    log.info("Application executable: " + arguments[0]);
    TvnSession session{arguments[1], arguments[2], platform::Secret()};
    log.info("IPAddress: " + session.ip + ", AvailablePort: " + session.port);
    // Refused before the password is asked for: it would serve no viewer.
    if (!acceptTvnTarget(session.ip, session.port, log)) {
        return kRefusedTargetExit;
    }
    session.password = fetchPassword(pipePath, log, readWait);
    if (session.password.empty()) {
        // The caller is waiting for a viewer that will never come: it learns why.
        log.error("\r\nPassword not retrieved after " + std::to_string(kPasswordTries) +
                  " tries: " + missingPasswordReason(pipePath) + "\n");
        return kNoPasswordExit;
    }
    log.info("\r\n\r\nPassword Retrieved!!\n");
    if (launchTvnViewer(session, log, paths, &ended) != 0) {
        return kViewerNotStartedExit;
    }
    return viewerEndExit(paths.tvnViewer, ended, failures);
}

}  // namespace lumikon
