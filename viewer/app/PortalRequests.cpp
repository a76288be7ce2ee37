// The portal's token refresh (on a timer while an outside viewer runs) and
// the exit POST at the end of the session. Each request waits for its reply
// in a local event loop on the GUI thread.
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include "viewer/app/PortalRequestParts.h"
#include "viewer/app/PortalTls.h"
#include "viewer/app/WebRequest.h"
#include "viewer/rfb/RfbLog.h"

namespace lumikon {

namespace {

// Plain http elsewhere than this machine would show the bearer token to
// every network between here and the portal.
const QLatin1String kTokenNotSent("is neither https nor http to a loopback address; the token is not sent");

// True when the reply finished; false when the loop was ended from outside
// (the program quitting during the wait).
bool waitForReply(QNetworkReply* reply) {
    if (reply->isFinished()) return true;
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    if (reply->isFinished()) return true;
    reply->abort();
    return false;
}

// The reply's error text as the log may show it: Qt writes the URL into
// some of them, the one asked for or the one a redirect led to, and the
// server's own words into others.
QString replyError(const QNetworkReply* reply) {
    const QString text = loggedReplyError(reply->errorString(), reply->url());
    return loggedReplyError(text, reply->request().url());
}

int replyStatus(const QNetworkReply* reply) {
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

}  // namespace

void WebRequest::startTokenRefreshTimer() {
    if (!webValid || jwtToken.isEmpty()) {
        rfbLogInfo(QStringLiteral("Token refresh timer not started: no web connection or JWT token"));
        return;
    }
    if (refreshTimer == nullptr) {
        refreshTimer = new QTimer(this);
        connect(refreshTimer, &QTimer::timeout, this, &WebRequest::onTokenRefreshTimer);
    }
    const qint32 interval = tokenRefreshPeriod(expiresInMinutes, kRefreshStartFallback);
    refreshTimer->start(interval);
    rfbLogInfo(QStringLiteral("Token refresh timer started with interval: %1 ms").arg(interval));
}

void WebRequest::stopTokenRefreshTimer() {
    if (refreshTimer == nullptr) return;
    refreshTimer->stop();
    delete refreshTimer;
    refreshTimer = nullptr;
    rfbLogInfo(QStringLiteral("Token refresh timer stopped"));
}

void WebRequest::onTokenRefreshTimer() {
    rfbLogInfo(QStringLiteral("Token refresh timer triggered"));
    if (refreshJwtToken() != 0) rfbLogError(QStringLiteral("Failed to refresh JWT token"));
}

int WebRequest::refreshJwtToken() {
    if (webHost.isEmpty()) {
        rfbLogError(QStringLiteral("Cannot refresh token: webHost is empty"));
        return 1;
    }
    if (jwtToken.isEmpty()) {
        rfbLogError(QStringLiteral("Cannot refresh token: current JWT token is empty"));
        return 1;
    }
    rfbLogInfo(QStringLiteral("Refreshing JWT token..."));
    const QUrl url(webHost + QStringLiteral("/") + QStringLiteral("api/viewer_token/refresh"), QUrl::TolerantMode);
    if (!tokenTransportAllowed(url)) {
        rfbLogError(QStringLiteral("Cannot refresh token: %1 %2").arg(loggedUrl(url), kTokenNotSent));
        return 1;
    }
    QNetworkAccessManager manager;
    connect(&manager, &QNetworkAccessManager::sslErrors, this, &WebRequest::onSslErrors);
    QJsonObject body;
    body.insert(QLatin1String("jwt"), jwtToken);
    QNetworkReply* reply = manager.post(portalRequest(url), QJsonDocument(body).toJson(QJsonDocument::Indented));
    if (!waitForReply(reply) || reply->error() != QNetworkReply::NoError) {
        rfbLogError(QStringLiteral("Token refresh request failed: %1").arg(replyError(reply)));
        rfbLogError(QStringLiteral("HTTP Status Code: %1").arg(replyStatus(reply)));
        return 1;
    }
    const std::optional<RefreshedToken> refreshed = readTokenRefreshReply(reply->readAll());
    if (!refreshed) {
        rfbLogError(QStringLiteral("Failed to parse token refresh response"));
        return 1;
    }
    jwtToken = refreshed->jwt;
    rfbLogInfo(QStringLiteral("JWT token refreshed successfully"));
    if (!refreshed->expiresInMinutes) return 0;
    expiresInMinutes = *refreshed->expiresInMinutes;
    rfbLogInfo(QStringLiteral("Token expires in: %1 minutes").arg(expiresInMinutes));
    if (refreshTimer != nullptr && refreshTimer->isActive()) {
        const qint32 interval = tokenRefreshPeriod(expiresInMinutes, kRefreshUpdateFallback);
        refreshTimer->setInterval(interval);
        rfbLogInfo(QStringLiteral("Token refresh timer interval updated to: %1 ms").arg(interval));
    }
    return 0;
}

bool WebRequest::SendPostRequestToUrl(const QString& launchText) {
    rfbLogDebug("SendPostRequestToUrl: Received JSON: %s");
    const QJsonDocument document = QJsonDocument::fromJson(launchText.toUtf8());
    if (!document.isObject()) {
        rfbLogError(QStringLiteral("SendPostRequestToUrl: Invalid JSON data"));
        return true;
    }
    if (!document.object().contains(QLatin1String("web"))) {
        rfbLogError(QStringLiteral("SendPostRequestToUrl: JSON does not contain 'web' object"));
        return true;
    }
    const QJsonObject web = document.object().value(QLatin1String("web")).toObject();
    const QString target = web.value(QLatin1String("url")).toString();
    if (target.isEmpty()) {
        rfbLogError(QStringLiteral("SendPostRequestToUrl: 'url' field is empty or missing"));
        return true;
    }
    const QUrl url(target, QUrl::TolerantMode);
    rfbLogInfo(QStringLiteral("SendPostRequestToUrl: Sending POST request to: %1").arg(loggedUrl(url)));
    // The bearer token is the portal's: a URL elsewhere gets neither the
    // header nor the token in the body.
    const bool portalHost = sameOrigin(url, QUrl(webHost, QUrl::TolerantMode));
    if (!portalHost)
        rfbLogWarn(QStringLiteral("SendPostRequestToUrl: %1 is not on the portal's host; the token is left out")
                       .arg(url.host()));
    if (portalHost && !tokenTransportAllowed(url)) {
        rfbLogError(QStringLiteral("SendPostRequestToUrl: %1 %2").arg(loggedUrl(url), kTokenNotSent));
        return true;
    }
    QNetworkRequest request = portalRequest(url);
    const QString launchToken = web.value(QLatin1String("jwtToken")).toString();
    if (portalHost && !launchToken.isEmpty()) {
        request.setRawHeader("Authorization", "Bearer " + launchToken.toUtf8());
        rfbLogDebug("SendPostRequestToUrl: Added JWT authorization header");
    }
    QNetworkAccessManager manager;
    connect(&manager, &QNetworkAccessManager::sslErrors, this, &WebRequest::onSslErrors);
    QNetworkReply* reply = manager.post(request, exitPostBody(web, portalHost ? jwtToken : QString()));
    if (!waitForReply(reply) || reply->error() != QNetworkReply::NoError) {
        rfbLogError(QStringLiteral("SendPostRequestToUrl: Error sending request: %1").arg(replyError(reply)));
        rfbLogError(QStringLiteral("SendPostRequestToUrl: HTTP Status Code: %1").arg(replyStatus(reply)));
        return true;
    }
    rfbLogInfo(QStringLiteral("SendPostRequestToUrl: Request successful. Response: %1")
                   .arg(QString::fromUtf8(reply->readAll())));
    return false;
}

void WebRequest::onSslErrors(QNetworkReply*, const QList<QSslError>& errors) {
    // Every fault fails the request: the token must not reach a server that
    // could not prove it is the portal.
    for (const QSslError& error : errors) rfbLogError(QStringLiteral("SSL Error: %1").arg(error.errorString()));
}

}  // namespace lumikon
