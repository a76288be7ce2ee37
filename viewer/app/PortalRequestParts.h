// The pieces of the portal's requests that need no network: the refresh
// timer's periods, the reading of a refresh reply, the exit POST's body,
// whether a URL is on the portal's own host (the only place the bearer token
// may go), and URLs as logged.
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

// True when the bearer token may travel to `url`: over https, or over
// plain http to a loopback address ("localhost", 127.0.0.0/8, ::1) where it
// never leaves the machine.
bool tokenTransportAllowed(const QUrl& url);

// The URL as the log may show it: without user information, query and
// fragment, where a portal may have put a token.
QString loggedUrl(const QUrl& url);

// A reply's error text with its URL, which Qt writes into some of them, in
// the logged form.
QString loggedReplyError(const QString& errorText, const QUrl& url);

}  // namespace lumikon
