#include "viewer/app/PortalLaunch.h"

#include <cstdio>

#include "viewer/rfb/RfbLog.h"

namespace lumikon {

int startPortalLaunch(const QString&) {
    rfbLogInfo(QStringLiteral("JSON input provided Launching viewer for Vokt"));
    const QString message = QStringLiteral("Portal launch (-JSON) is not supported by this viewer yet.");
    rfbLogError(message);
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    return 0;
}

}  // namespace lumikon
