// The two outside VNC viewers of the portal road (the TVN viewer and Brindo),
// run through the hand-over library on the viewer-wait thread with its
// reports in the viewer's log.
#pragma once

#include <string>

#include "platform/Secret.h"
#include "viewer/handover/OutsideViewerPaths.h"

namespace lumikon {

struct TvnLaunch {
    std::string host;
    std::string port;
    platform::Secret password;
};

// Each waits for the viewer's end; false when it could not be started.
bool runTvnViewer(const TvnLaunch& launch, const OutsideViewerPaths& paths);
bool runBrindo(const std::string& host, const OutsideViewerPaths& paths);

}  // namespace lumikon
