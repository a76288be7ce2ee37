/*
 * Reports a refused start twice, in the log and on standard error, and passes the exit code
 * through so that a caller can return the call directly.
 */
#include "viewer/app/StartRefusal.h"

#include <cstdio>

#include "viewer/rfb/RfbLog.h"

namespace lumikon {

int refuseStart(int exitCode, const QString& logLine, const QString& reason) {
    rfbLogError(logLine);
    std::fprintf(stderr, "Lumikon: %s\n", reason.toLocal8Bit().constData());
    std::fflush(stderr);
    return exitCode;
}

QString viewerUsageText() {
    return QStringLiteral("Usage: Lumikon -h HOST [-p PORT] -u USER -i KEY_FILE [-encodings ultra|raw|AV1] "
                          "[-r RELAY [-rp PORT] -rc CERT -rk KEY -rca CA]");
}

}  // namespace lumikon
