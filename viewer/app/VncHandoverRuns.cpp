/*
 * Runs an outside viewer through the hand-over library and turns its result into a bool: zero
 * gives true, anything else false and no exit line in the log.
 */
#include "viewer/app/VncHandoverRuns.h"

#include <QString>

#include "viewer/handover/VncHandover.h"
#include "viewer/handover/ViewerHandoverLog.h"
#include "viewer/rfb/RfbLog.h"

namespace lumikon {

bool runTvnViewer(const TvnLaunch& launch, const OutsideViewerPaths& paths) {
    ViewerHandoverLog log;
    // `launch` is const and keeps its password, so the session gets a copy.
    const TvnSession session{launch.host, launch.port, launch.password.copy()};
    if (launchTvnViewer(session, log, paths) != 0) return false;
    rfbLogInfo(QStringLiteral("TVNViewer process exited"));
    return true;
}

bool runBrindo(const std::string& host, const OutsideViewerPaths& paths) {
    ViewerHandoverLog log;
    if (launchBrindo(host, log, paths) != 0) return false;
    rfbLogInfo(QStringLiteral("Brindo process exited"));
    return true;
}

}  // namespace lumikon
