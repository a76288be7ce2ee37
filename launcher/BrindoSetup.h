// BrindoSetup's argument rule: one argument starts Brindo with it as the
// connection text; two (host and port, refused unless they are a host name or
// address and a port number) fetch the password from the FIFO and
// start the TVN viewer; any other count is reported. Counts include the
// program's own name, as main receives them.
#pragma once

#include "viewer/handover/HandoverLog.h"
#include "viewer/handover/OutsideViewerPaths.h"

#include <chrono>
#include <string>
#include <vector>

namespace lumikon {

// The program's exit code when the password never came.
inline constexpr int kNoPasswordExit = 1;

// The program's exit code when the host or port given is not one.
inline constexpr int kRefusedTargetExit = 2;

// The program's exit code: kRefusedTargetExit for a host or port that is not
// one, kNoPasswordExit when no password came, else 0.
int runBrindoSetup(const std::vector<std::string>& arguments, HandoverLog& log, const OutsideViewerPaths& paths,
                   const std::string& pipePath, std::chrono::milliseconds readWait);

}  // namespace lumikon
