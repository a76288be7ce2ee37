// The start-up's portal road (-JSON): the launch argument decides between an
// outside viewer, run here until it ends, and the built-in viewer, whose
// session values are gathered from the launch.
#pragma once

#include <QString>
#include <variant>

#include "viewer/app/SessionValues.h"
#include "viewer/app/WebRequest.h"

namespace lumikon {

// The session for the main window, or the exit code when the start ends
// here (an outside viewer's run, a missing host, a missing key file).
std::variant<SessionValues, int> startPortalLaunch(WebRequest& request, const QString& launchArgument,
                                                   SessionValues session, const QString& programFolder);

}  // namespace lumikon
