// Text from outside the viewer (Qt's warnings, what a library or a display
// server wrote, the display's address from the environment) put into one of
// the viewer's reasons on standard error: a reason is one line a terminal
// shows as it is, so none of it may reach the terminal as a control code.
#pragma once

#include <QString>

namespace lumikon {

// `text` on one line (runs of white space become one space), every
// character that does not print replaced by '?', and cut to a readable
// length with "..." after it.
QString oneLineText(QString text);

}  // namespace lumikon
