// The RFB client's and the rectangles' lines in the viewer's log, under the
// viewer's tag. A text from outside (a server's name or reason, a portal's
// value) is passed as it came: the log escapes it (viewer/log/Logger.h).
#pragma once

#include <QString>

#include "viewer/log/Logger.h"

namespace lumikon {

inline void rfbLogInfo(const QString& message) {
    CLogger::instance().info(kApplicationName, message.toStdString());
}
inline void rfbLogWarn(const QString& message) {
    CLogger::instance().warn(kApplicationName, message.toStdString());
}
inline void rfbLogError(const QString& message) {
    CLogger::instance().error(kApplicationName, message.toStdString());
}
// The viewer drops debug lines; the text is not even formatted.
inline void rfbLogDebug(const char* message) { CLogger::instance().debug(kApplicationName, message); }

}  // namespace lumikon
