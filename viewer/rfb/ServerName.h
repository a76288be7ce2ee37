// The server's desktop name: "<compression>#<name>" or a plain name, and the
// first IP address among the name's words.
#pragma once

#include <QString>
#include <optional>

namespace lumikon {

struct ServerNameParts {
    QString compression;  // "LZO" when the name has no "#"
    QString desktopName;
    std::optional<QString> ipAddress;  // canonical text form
};

ServerNameParts splitServerName(const QString& serverName);

}  // namespace lumikon
