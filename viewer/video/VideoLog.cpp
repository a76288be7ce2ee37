/*
 * Passes the video decoders' messages to the shared logger and turns their result codes into
 * hexadecimal text.
 */
#include "viewer/video/VideoLog.h"

#include "viewer/log/Logger.h"

namespace lumikon {

void logVideoInfo(const QString& message) {
    CLogger::instance().info(kApplicationName, message.toStdString());
}

void logVideoError(const QString& message) {
    CLogger::instance().error(kApplicationName, message.toStdString());
}

QString resultCodeText(std::int64_t code) {
    // The cast keeps the sign extension: -1 becomes ffffffffffffffff.
    return QString::number(static_cast<qulonglong>(code), 16);
}

}  // namespace lumikon
