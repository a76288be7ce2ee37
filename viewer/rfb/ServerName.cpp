/*
 * Divides a server name at "#" into a compression and a desktop name, then takes the first word of
 * the desktop name that QHostAddress can parse.
 */
#include "viewer/rfb/ServerName.h"

#include <QHostAddress>
#include <QStringList>

namespace lumikon {

ServerNameParts splitServerName(const QString& serverName) {
    ServerNameParts parts;
    parts.compression = QStringLiteral("LZO");
    if (serverName.contains(QLatin1Char('#'))) {
        const QStringList pieces = serverName.split(QLatin1Char('#'), Qt::KeepEmptyParts);
        parts.compression = pieces.value(0);
        // A name with "#" has at least two pieces, either possibly empty; later ones are dropped,
        // so "LZ4#desk#2" gives "desk".
        parts.desktopName = pieces.value(1);
    } else {
        parts.desktopName = serverName;
    }
    const QStringList words = parts.desktopName.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    for (const QString& word : words) {
        QHostAddress address;
        if (!word.isEmpty() && address.setAddress(word)) {
            parts.ipAddress = address.toString();
            break;
        }
    }
    return parts;
}

}  // namespace lumikon
