// The optional style sheet of the viewer's widgets: "Style.qss" in the
// program's folder, for a site that wants its own look. The installation
// ships none (the viewer's look is Qt's default), so a missing file is the
// normal case and no error; a file that is there but cannot be read is one.
#pragma once

#include <QString>

namespace lumikon {

// The style sheet beside the program (`programFolder`/Style.qss) as Latin-1
// text, one character a byte; empty when there is none. A file that exists
// and cannot be read is logged as an error ("Unable to load PATH") with the
// reason. Runs on the GUI thread before the window is made.
QString loadStyleSheet(const QString& programFolder);

}  // namespace lumikon
