// BrindoSetup's argument rule: one argument starts Brindo with it as the
// connection text; two (host and port, refused unless they are a host name or
// address and a port number) fetch the password from the FIFO and
// start the TVN viewer; any other count is reported with the usage. Counts
// include the program's own name, as main receives them.
#pragma once

#include "viewer/handover/HandoverLog.h"
#include "viewer/handover/OutsideViewerPaths.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace lumikon {

// The program's exit codes besides 0 (the viewer was started and has ended
// with 0).
// No password came.
inline constexpr int kNoPasswordExit = 1;
// The host or port given is not one.
inline constexpr int kRefusedTargetExit = 2;
// Too few or too many arguments.
inline constexpr int kArgumentCountExit = 3;
// The outside viewer could not be started.
inline constexpr int kViewerNotStartedExit = 4;
// The outside viewer ended with an exit code other than 0 or was killed by a signal.
inline constexpr int kViewerFailedExit = 5;

// How BrindoSetup is called, one line each, as printed after a wrong count.
inline constexpr const char* kBrindoSetupUsage =
    "Usage: BrindoSetup CONNECTION_TEXT   starts Brindo with the connection text\n"
    "       BrindoSetup HOST PORT         starts the TVN viewer on HOST and PORT with the password from the FIFO\n";

// Runs one hand-over and gives the program's exit code (above). How a viewer
// that failed ended goes to `failures` (standard error), beside the log's
// lines: the caller learns why it ends with kViewerFailedExit.
int runBrindoSetup(const std::vector<std::string>& arguments, HandoverLog& log, const OutsideViewerPaths& paths,
                   const std::string& pipePath, std::chrono::milliseconds readWait, std::FILE* failures = stderr);

}  // namespace lumikon
