/*
 * Builds the requests that go to the portal, with a JSON body type, the extended CA list, a
 * redirect policy and a timeout already set, so callers add just their own headers.
 */
#include "viewer/app/PortalTls.h"

#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include "viewer/rfb/RfbLog.h"

namespace lumikon {

namespace {

QSslConfiguration portalSslConfiguration() {
    // A copy of the default, so the added CAs hold for this request alone; the file is read again
    // each time.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    const QString caFile = qEnvironmentVariable(kPortalCaVariable);
    if (caFile.isEmpty()) return configuration;
    // Added to the system's list: the portal's CA does not replace it.
    if (!configuration.addCaCertificates(caFile, QSsl::Pem))
        rfbLogError(QStringLiteral("Portal CA file holds no certificate: %1").arg(caFile));
    return configuration;
}

}  // namespace

QNetworkRequest portalRequest(const QUrl& url) {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setSslConfiguration(portalSslConfiguration());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setTransferTimeout(kPortalRequestTimeoutMs);
    return request;
}

}  // namespace lumikon
