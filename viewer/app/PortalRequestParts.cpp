/*
 * Helpers for the portal's token and exit messages: they time the token refresh, read its reply,
 * build the exit request, decide which URLs may carry a token and strip URLs for the log. They
 * keep no state, and input that cannot be used yields a fallback, zero, an empty value or a
 * refusal.
 */
#include "viewer/app/PortalRequestParts.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonValue>
#include <algorithm>
#include <cmath>
#include <limits>

namespace lumikon {

// Milliseconds until one minute before expiry: 60 minutes give 3540000. One minute or less leaves
// nothing to wait for and gives the fallback.
qint32 tokenRefreshPeriod(qint64 expiresInMinutes, qint32 fallback) {
    constexpr qint64 kMinute = 60000;
    constexpr qint64 kLongest = std::numeric_limits<qint32>::max();
    // Clamped first so that the multiplication cannot overflow 64 bits; the result is capped again
    // to fit qint32.
    const qint64 clampedMinutes = std::clamp<qint64>(expiresInMinutes, -kLongest, kLongest);
    const qint64 period = clampedMinutes * kMinute - kMinute;
    if (period <= 0) return fallback;
    return static_cast<qint32>(std::min(period, kLongest));
}

// Zero stands for unusable, such as a string or 1.5, and tokenRefreshPeriod turns it into its
// fallback.
qint32 expiresInMinutesOf(const QJsonValue& value) {
    if (!value.isDouble()) return 0;
    const double number = value.toDouble();
    constexpr double kLow = std::numeric_limits<qint32>::min();
    constexpr double kHigh = std::numeric_limits<qint32>::max();
    if (std::trunc(number) != number) return 0;
    // Clamped before the cast, as converting an out-of-range double to an integer is undefined.
    return static_cast<qint32>(std::clamp(number, kLow, kHigh));
}

std::optional<RefreshedToken> readTokenRefreshReply(const QByteArray& body) {
    const QJsonDocument answer = QJsonDocument::fromJson(body);
    const QJsonObject object = answer.object();
    RefreshedToken refreshed{object.value(QLatin1String("jwt")).toString(), std::nullopt};
    if (!answer.isObject() || refreshed.jwt.isEmpty()) return std::nullopt;
    // An absent expiresIn stays nullopt, while an unreadable one becomes 0.
    if (object.contains(QLatin1String("expiresIn")))
        refreshed.expiresInMinutes = expiresInMinutesOf(object.value(QLatin1String("expiresIn")));
    return refreshed;
}

QByteArray exitPostBody(const QJsonObject& web, const QString& currentToken) {
    const QJsonValue deviceId = web.value(QLatin1String("deviceId"));
    QJsonObject body;
    body.insert(QLatin1String("voktUser"), web.value(QLatin1String("username")).toString());
    // A deviceId that is not a whole number is sent as 0.
    body.insert(QLatin1String("target_id"), deviceId.isDouble() ? deviceId.toInteger(0) : 0);
    body.insert(QLatin1String("jwt"), currentToken);
    body.insert(QLatin1String("command"), QStringLiteral("disable"));
    body.insert(QLatin1String("profile"), web.value(QLatin1String("profile")).toString());
    body.insert(QLatin1String("instanceNumber"), web.value(QLatin1String("instanceNumber")).toString());
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

bool sameOrigin(const QUrl& a, const QUrl& b) {
    if (!a.isValid() || !b.isValid() || a.host().isEmpty()) return false;
    const QString scheme = a.scheme().toLower();
    const int defaultPort = scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1;
    return scheme == b.scheme().toLower() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(defaultPort) == b.port(defaultPort);
}

bool tokenTransportAllowed(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) return !url.host().isEmpty();
    if (scheme != QLatin1String("http")) return false;
    const QString host = url.host();
    // Plain http only within this machine. No name is looked up: a host other than localhost must
    // be a literal loopback address such as 127.0.0.1.
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || QHostAddress(host).isLoopback();
}

QString loggedUrl(const QUrl& url) {
    return url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

QString loggedReplyError(const QString& errorText, const QUrl& url) {
    QString text = errorText;
    const QString shown = loggedUrl(url);
    for (const QString& form : {url.toString(), url.toDisplayString(), QString::fromUtf8(url.toEncoded())}) {
        // The error text may quote the URL in any of these forms. Replacing an empty form would
        // insert the URL between all characters.
        if (!form.isEmpty()) text.replace(form, shown);
    }
    return text;
}

}  // namespace lumikon
