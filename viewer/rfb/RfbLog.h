// The RFB client's and the rectangles' lines in the viewer's log, under the
// viewer's tag.
#pragma once

#include <QString>

#include "platform/ControlCharacter.h"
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
// A value from outside (the portal's launch argument and replies, the RFB
// server's texts) as a line of the log shows it: its control characters
// escaped (platform/ControlCharacter.h), so that it can add no line of its own.
inline QString loggedValue(const QString& value) {
    return QString::fromStdString(platform::escapeControlCharacters(value.toStdString()));
}
// The viewer drops debug lines; the text is not even formatted.
inline void rfbLogDebug(const char* message) { CLogger::instance().debug(kApplicationName, message); }

}  // namespace lumikon
