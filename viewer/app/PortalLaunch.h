// The portal's launch of the viewer (-JSON): where the start-up hands it
// over. The portal road is not part of this build.
#pragma once

#include <QString>

namespace lumikon {

// Logs that the portal launch is not available and gives the exit code.
int startPortalLaunch(const QString& launchArgument);

}  // namespace lumikon
