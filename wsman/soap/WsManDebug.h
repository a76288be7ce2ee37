// The process-wide debug output of the WS-Management client: requests and
// replies are written to the debug file (or standard output) while the log
// level is above 1. Not locked: set up before clients run.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace pelk {

void setWsManLogLevel(int level);
int wsmanLogLevel();
// The file opened by startWsManDebugOutput; empty means standard output.
void setWsManDebugFilePath(std::string path);

// Switches the output on when the log level is above 1 and opens the debug
// file for appending, once for the process (platform/RecordFiles.h); a file
// that cannot be opened switches the output off again.
void startWsManDebugOutput();
bool wsmanDebugOn();
// Writes the text when the output is on and a file is open, with the content
// of password elements masked.
void wsmanDebugWrite(std::string_view text);
// Flushes the file and forgets it without closing it (it may be stdout).
void flushAndForgetWsManDebugFile();

// The library's message handler: `logMessage` hands its text at level 3 to
// it. None is installed by the program, so the text goes nowhere.
using WsManMessageHandler = std::function<void(int level, const std::string& text)>;
void setWsManMessageHandler(WsManMessageHandler handler);
void logMessage(const std::string& text);

}  // namespace pelk
