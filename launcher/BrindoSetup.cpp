#include "launcher/BrindoSetup.h"

#include "launcher/PasswordPipe.h"
#include "viewer/handover/VncHandover.h"

namespace lumikon {

int runBrindoSetup(const std::vector<std::string>& arguments, HandoverLog& log, const OutsideViewerPaths& paths,
                   const std::string& pipePath, std::chrono::milliseconds readWait)
{
    if (arguments.size() == 2) {
        return launchBrindo(arguments[1], log, paths) == 0 ? 0 : kViewerNotStartedExit;
    }
    if (arguments.size() != 3) {
        log.error("Invalid argument count: " + std::to_string(arguments.size()) + "\n");
        log.error(kBrindoSetupUsage);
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
    return launchTvnViewer(session, log, paths) == 0 ? 0 : kViewerNotStartedExit;
}

}  // namespace lumikon
