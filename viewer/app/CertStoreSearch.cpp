#include "viewer/app/CertStoreSearch.h"

#include "viewer/rfb/RfbLog.h"

namespace lumikon {

CertStoreMatch findCertificateByTemplates(const QStringList& templateNames, const QString& storeName) {
    rfbLogError(QStringLiteral("No certificate store is available to search %1 for: %2")
                    .arg(storeName, templateNames.join(QStringLiteral(", "))));
    return {};
}

}  // namespace lumikon
