/*
 * Both searches go to the same store with the viewer tunnel's options: one wraps a single template
 * name in criteria, the other hands its list of names straight on.
 */
#include "viewer/certauth/ViewerCertificates.h"

#include "viewer/tunnel/ViewerTunnel.h"

namespace lumikon {

vantrel::CertStoreMatch findViewerCertificate(const std::string& templateName)
{
    const vantrel::TemplateCriteria criteria(templateName, viewerTunnelOptions());
    return vantrel::FindCertAndKeyInStore(kViewerCertStore, criteria, viewerTunnelOptions());
}

vantrel::CertStoreMatch findViewerDashCertificate(const std::vector<std::string>& templateNames)
{
    return vantrel::FindDashCertInStore(templateNames, kViewerCertStore, viewerTunnelOptions());
}

}  // namespace lumikon
