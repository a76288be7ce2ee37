// How a start that cannot go on ends: its line in the viewer's log (the text
// the log has always had) and its reason on standard error, where the console
// that started the viewer, or the user at a terminal, reads it. Only the log
// saw these before, and a console could not tell a refused start from one that
// never opened a window.
#pragma once

#include <QString>

#include "viewer/app/ViewerExitCodes.h"

namespace lumikon {

// Logs `logLine` as an error, prints "Lumikon: " and `reason` on standard
// error, and gives `exitCode` back. Runs on the main thread, before any window
// or after the window's loop has ended.
int refuseStart(int exitCode, const QString& logLine, const QString& reason);

// The command line the built-in viewer's session needs, for the reason of a
// refused argument.
QString viewerUsageText();

}  // namespace lumikon
