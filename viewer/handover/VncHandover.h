// The hand-over to the two outside VNC viewers, shared by Lumikon and
// BrindoSetup: the starting program writes one text (Brindo's connection
// text, the TVN viewer's password) into a fresh owner-only shared-memory
// block, names the block to the viewer in its environment only, starts it,
// waits until it has ended, and then wipes and removes the block.
#pragma once

#include "platform/Secret.h"
#include "redirection/ChildProcess.h"
#include "viewer/handover/HandoverLog.h"
#include "viewer/handover/OutsideViewerPaths.h"

#include <cstddef>
#include <string>
#include <vector>

namespace lumikon {

// The variable of the viewer's environment that holds the block's name.
inline constexpr const char* kHandoverBlockVariable = "VANTREL_HANDOVER_BLOCK";
// The TVN viewer's password is cut to this many characters.
inline constexpr std::size_t kTvnPasswordLimit = 63;

struct TvnSession {
    std::string ip;
    std::string port;
    platform::Secret password;
};

// True when `ip` is a host name or address and `port` a port number
// (LaunchValueChecks.h); otherwise reports the one that is not and gives
// false.
bool acceptTvnTarget(const std::string& ip, const std::string& port, HandoverLog& log);

// Starts the TVN viewer (paths.tvnViewer) with "-host=IP" and "-port=PORT" and
// the password in the block, and waits until it has ended. 0 then; -1 when it
// could not be started (reported with the program and the system's reason)
// or its host or port was refused (acceptTvnTarget). A block that cannot be
// made is reported and the viewer started all the same. With `ended`, how
// the viewer ended is left there.
int launchTvnViewer(const TvnSession& session, HandoverLog& log, const OutsideViewerPaths& paths,
                    vantrel::ProcessEnd* ended = nullptr);

// Starts Brindo (paths.brindo) with the connection text in the block and waits
// until it has ended. 0 then; -1 when the block or the start failed, reported
// with the program and the system's reason. With `ended`, how Brindo ended
// is left there.
int launchBrindo(const std::string& connectionText, HandoverLog& log, const OutsideViewerPaths& paths,
                 vantrel::ProcessEnd* ended = nullptr);

// One text: Brindo with it as the connection text; three: host, port and
// password for the TVN viewer; any other count is reported. Always 0.
int dispatchLauncherArguments(const std::vector<std::string>& texts, HandoverLog& log, const OutsideViewerPaths& paths);

}  // namespace lumikon
