#include "viewer/app/CertStoreSearch.h"

#include "viewer/certauth/ViewerCertificates.h"

namespace lumikon {

CertStoreMatch findCertificateByTemplates(const QStringList& templateNames) {
    std::vector<std::string> names;
    for (const QString& name : templateNames) names.push_back(name.toStdString());
    const vantrel::CertStoreMatch found = findViewerDashCertificate(names);
    CertStoreMatch match;
    if (!found.found) return match;
    match.found = true;
    match.certificate = found.certDer;
    match.templateName = QString::fromStdString(found.templateName);
    // The key stays in the store; no signer is handed to the SSH library.
    return match;
}

}  // namespace lumikon
