/*
 * Exercises the free functions behind the portal requests with fixed inputs, without a server or a
 * request object. They turn a token lifetime into a timer period, read that lifetime from a JSON
 * reply, build the body of the exit post, and decide whether two URLs share an origin and whether
 * a URL may carry the token. The first two form a chain: what the reader makes of a reply's value
 * is the minute count from which the period is worked out.
 */
#include "viewer/app/PortalRequestParts.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <limits>

namespace lumikon {
namespace {

// The period is one minute short of the lifetime, in milliseconds: 5 minutes give (5 - 1) * 60000
// = 240000. Lifetimes of one minute or less leave nothing after that subtraction, so the fallback
// applies, 60000 for the start and 300000 for an update.
TEST(PortalRequestPartsTest, RefreshPeriodsKeepAPositiveCount) {
    struct PeriodCase {
        qint64 minutes;
        qint32 fallback;
        qint32 period;
    };
    const qint32 longest = std::numeric_limits<qint32>::max();
    // The large rows sit around the 32-bit limit of 2147483647. 35791 minutes give 35790 * 60000 =
    // 2147400000, which still fits, while 35793 would give 2147520000 and is capped. The qint64
    // extremes require that neither the subtraction nor the multiplication overflows before the
    // range is checked.
    const PeriodCase cases[] = {
        {5, kRefreshStartFallback, 240000},
        {10, kRefreshUpdateFallback, 540000},
        {1, kRefreshUpdateFallback, 300000},
        {0, kRefreshUpdateFallback, 300000},
        {0, kRefreshStartFallback, 60000},
        {-7, kRefreshStartFallback, 60000},
        {35791, kRefreshUpdateFallback, 2147400000},
        {35793, kRefreshUpdateFallback, longest},
        {longest, kRefreshUpdateFallback, longest},
        {std::numeric_limits<qint64>::max(), kRefreshStartFallback, longest},
        {std::numeric_limits<qint64>::min(), kRefreshStartFallback, 60000},
    };
    for (const PeriodCase& c : cases) {
        SCOPED_TRACE(c.minutes);
        EXPECT_EQ(tokenRefreshPeriod(c.minutes, c.fallback), c.period);
    }
}

// A value that is not a whole number counts as 0, which tokenRefreshPeriod then answers with its
// fallback. Whole numbers beyond 32 bits are clamped to the nearer limit instead of being cut down
// to their low bits.
TEST(PortalRequestPartsTest, ExpiresInIsTakenOnlyAsAWholeNumber) {
    const QJsonObject reply = QJsonDocument::fromJson(
        R"({"n":10,"s":"10","f":2.5,"big":1e15,"neg":-1e15,"b":true})").object();
    EXPECT_EQ(expiresInMinutesOf(reply.value(QLatin1String("n"))), 10);
    EXPECT_EQ(expiresInMinutesOf(reply.value(QLatin1String("s"))), 0);
    EXPECT_EQ(expiresInMinutesOf(reply.value(QLatin1String("f"))), 0);
    EXPECT_EQ(expiresInMinutesOf(reply.value(QLatin1String("b"))), 0);
    EXPECT_EQ(expiresInMinutesOf(reply.value(QLatin1String("big"))), std::numeric_limits<qint32>::max());
    EXPECT_EQ(expiresInMinutesOf(reply.value(QLatin1String("neg"))), std::numeric_limits<qint32>::min());
}

TEST(PortalRequestPartsTest, ExitBodyTakesOnlyWholeNumbersAsTargetAndStringsAsTexts) {
    // Parsing the built body again lets the checks look at single fields, whatever order the keys
    // are written in.
    const auto body = [](const char* web) {
        const QJsonObject object = QJsonDocument::fromJson(web).object();
        return QJsonDocument::fromJson(exitPostBody(object, QStringLiteral("now"))).object();
    };
    // The input holds a jwtToken of its own, "old", yet the body must carry "now": the token comes
    // from the second argument, not from the launch object.
    const QJsonObject numbered =
        body(R"({"username":"ann","deviceId":42,"profile":"p","instanceNumber":"3","jwtToken":"old"})");
    EXPECT_EQ(numbered.value(QLatin1String("target_id")).toInteger(-1), 42);
    EXPECT_EQ(numbered.value(QLatin1String("voktUser")).toString(), QStringLiteral("ann"));
    EXPECT_EQ(numbered.value(QLatin1String("jwt")).toString(), QStringLiteral("now"));
    EXPECT_EQ(numbered.value(QLatin1String("command")).toString(), QStringLiteral("disable"));
    EXPECT_EQ(numbered.value(QLatin1String("profile")).toString(), QStringLiteral("p"));
    EXPECT_EQ(numbered.value(QLatin1String("instanceNumber")).toString(), QStringLiteral("3"));
    const QJsonObject texts = body(R"({"deviceId":"42","instanceNumber":3,"username":7})");
    // The default of -1 tells a target_id of 0 that was really written from one that is missing or
    // not a whole number.
    EXPECT_EQ(texts.value(QLatin1String("target_id")).toInteger(-1), 0);
    // The "absent" default would show up if the key were missing or not a string, so this demands
    // a field that is present and empty.
    EXPECT_EQ(texts.value(QLatin1String("instanceNumber")).toString(QStringLiteral("absent")), QString());
    EXPECT_EQ(texts.value(QLatin1String("voktUser")).toString(QStringLiteral("absent")), QString());
    EXPECT_EQ(body(R"({"deviceId":4.5})").value(QLatin1String("target_id")).toInteger(-1), 0);
    EXPECT_FALSE(exitPostBody(QJsonObject(), QString()).contains('\n'));
}

TEST(PortalRequestPartsTest, OriginsMatchOnSchemeHostAndPort) {
    struct OriginCase {
        const char* a;
        const char* b;
        bool same;
    };
    // Host case, path and query do not count, and a missing port equals the scheme's default, 443
    // for https. In "evil@elsewhere" the part before the @ is user information, so the host is
    // "elsewhere". Text without a scheme parses as a relative path with no host and matches
    // nothing.
    const OriginCase cases[] = {
        {"https://portal.example", "https://PORTAL.example:443/api/exit", true},
        {"https://portal.example/", "https://portal.example/vokt/exit?x=1", true},
        {"https://portal.example", "http://portal.example/exit", false},
        {"https://portal.example", "https://portal.example:8443/exit", false},
        {"https://portal.example", "https://portal.example.evil/exit", false},
        {"https://portal.example", "https://evil@elsewhere/exit", false},
        {"", "https://portal.example/exit", false},
        {"portal.example", "https://portal.example/exit", false},
    };
    for (const OriginCase& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " " + c.b);
        EXPECT_EQ(sameOrigin(QUrl(QString::fromLatin1(c.a)), QUrl(QString::fromLatin1(c.b))), c.same);
    }
}

// The bearer token travels in clear over plain HTTP: only to this machine.
TEST(PortalRequestPartsTest, TheTokenGoesOverHttpsOrToALoopbackAddressOnly) {
    struct TransportCase {
        const char* url;
        bool allowed;
    };
    const TransportCase cases[] = {
        {"https://portal.example/api", true},
        {"HTTPS://10.0.0.1:8443", true},
        {"http://127.0.0.1:8080/x", true},
        {"http://127.9.9.9", true},
        {"http://[::1]:8080", true},
        {"http://LocalHost:8080", true},
        {"http://portal.example/api", false},
        {"http://10.0.0.1", false},
        {"http://0.0.0.0:8080", false},
        {"http://localhost.portal.example", false},
        {"ftp://127.0.0.1/x", false},
        {"portal.example", false},
        {"", false},
    };
    for (const TransportCase& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(tokenTransportAllowed(QUrl(QLatin1String(c.url), QUrl::TolerantMode)), c.allowed);
    }
}

}  // namespace
}  // namespace lumikon
