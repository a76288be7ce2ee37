// The pieces of the portal's requests that need no network: the refresh
// timer's periods, the reading of a refresh reply, the exit POST's body, and
// whether a URL is on the portal's own host (the only place the bearer token
// may go).
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <optional>

namespace lumikon {

// The period before the token runs out, one minute early; `fallback` when
// that is not positive. Periods past what a timer holds are cut to the most
// it holds rather than wrapping round to a negative count.
qint32 tokenRefreshPeriod(qint64 expiresInMinutes, qint32 fallback);

inline constexpr qint32 kRefreshStartFallback = 60000;
inline constexpr qint32 kRefreshUpdateFallback = 300000;

// "expiresIn" of a refresh reply as whole minutes: 0 when it is not a whole
// JSON number, cut to the 32-bit range.
qint32 expiresInMinutesOf(const QJsonValue& value);

// What the portal's reply to a token refresh gives: the new token, and its
// lifetime when the reply has "expiresIn".
struct RefreshedToken {
    QString jwt;
    std::optional<qint32> expiresInMinutes;
};

// Nothing when the reply body is not a JSON object with a non-empty "jwt" string.
std::optional<RefreshedToken> readTokenRefreshReply(const QByteArray& body);

// The exit POST's compact JSON body from the stored launch object's "web"
// part and the current token.
QByteArray exitPostBody(const QJsonObject& web, const QString& currentToken);

// Same scheme, host (letter case aside) and port, the default port of the
// scheme filled in.
bool sameOrigin(const QUrl& a, const QUrl& b);

}  // namespace lumikon
