// The process entry of Lumikon: opens the viewer log, reads the command line,
// and either shows the version, hands a portal launch (-JSON) to an outside
// viewer, or opens the main window with a KVM session; a check run (-check)
// ends where that start would connect, with its verdict.
// Returns the process exit code.
#pragma once

#include <QString>

namespace lumikon {

// `launchArgument` is the -JSON value main took out of `argv` before the
// call (takeLaunchArgument); `argv` holds it overwritten.
int runLumikon(int argc, char** argv, QString launchArgument);

}  // namespace lumikon
