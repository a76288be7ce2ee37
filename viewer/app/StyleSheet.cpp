/*
 * Reads the whole optional style sheet at once; a missing file passes silently and an unreadable
 * one is logged, and both give an empty text that callers can use alike.
 */
#include "viewer/app/StyleSheet.h"

#include <QFile>
#include <QFileInfo>

#include "viewer/rfb/RfbLog.h"

namespace lumikon {

QString loadStyleSheet(const QString& programFolder) {
    const QString path = programFolder + QStringLiteral("/Style.qss");
    if (!QFileInfo::exists(path)) return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        rfbLogError(QStringLiteral("Unable to load %1: %2").arg(path, file.errorString()));
        return {};
    }
    rfbLogInfo(QStringLiteral("Style sheet: %1").arg(path));
    return QString::fromLatin1(file.readAll());
}

}  // namespace lumikon
