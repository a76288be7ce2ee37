// Any bytes as the portal's reply to a token refresh: the new token and its
// lifetime as the viewer reads them, the timer periods they give, and the
// exit request's body that carries the token back to the portal.
#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "viewer/app/PortalRequestParts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<lumikon::RefreshedToken> refreshed = lumikon::readTokenRefreshReply(body);
    if (!refreshed) return 0;
    if (refreshed->jwt.isEmpty()) std::abort();
    const qint32 minutes = refreshed->expiresInMinutes.value_or(5);
    for (const qint32 fallback : {lumikon::kRefreshStartFallback, lumikon::kRefreshUpdateFallback}) {
        if (lumikon::tokenRefreshPeriod(minutes, fallback) <= 0) std::abort();
    }
    // Whatever the portal sent, the exit body hands exactly that token back
    // (a lone surrogate escape aside, which no UTF-8 body can carry).
    if (!refreshed->jwt.isValidUtf16()) return 0;
    const QJsonObject web{{QStringLiteral("username"), QStringLiteral("u")}, {QStringLiteral("deviceId"), 7}};
    const QJsonObject exitBody = QJsonDocument::fromJson(lumikon::exitPostBody(web, refreshed->jwt)).object();
    if (exitBody.value(QLatin1String("jwt")).toString() != refreshed->jwt) std::abort();
    return 0;
}
