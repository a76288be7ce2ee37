/*
 * Runs WebRequest against a simulated portal in a separate process, over real HTTPS and HTTP
 * connections. A test fills in the request by hand or parses a launch argument, then calls
 * refreshJwtToken or SendPostRequestToUrl. It judges the outcome by the return value, the captured
 * log and the portal's own record of what arrived. The two calls report differently: the refresh
 * returns 0 for success and 1 for failure, the exit post false for success and true for failure.
 * The tests share one portal whose record keeps growing, so they use paths of their own, look at
 * the last entry or compare counts.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QTimer>

#include "tests/unit/viewer/portal/PortalSimulator.h"
#include "tests/unit/viewer/portal/PortalTestSupport.h"
#include "viewer/app/PortalTls.h"
#include "viewer/app/WebRequest.h"

namespace lumikon {
namespace {

// The portal lives as long as the suite, because making its certificates at the start can take a
// while. The variable naming the CA file is set anew for each test and removed afterwards, so a
// test may change it without affecting the next one.
class PortalRequestsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        test::ensurePortalApplication();
        portal = new test::PortalSimulator;
    }
    static void TearDownTestSuite() {
        delete portal;
        portal = nullptr;
    }
    void SetUp() override {
        // running() is false when the portal process printed no usable port line. Stopping here
        // keeps the test body from sending requests to port 0.
        ASSERT_TRUE(portal->running());
        qputenv(kPortalCaVariable, portal->caFile().toUtf8());
    }
    void TearDown() override { qunsetenv(kPortalCaVariable); }

    // A request as the launch leaves it: portal server and token known.
    static void launched(WebRequest& request, const QString& server, const QString& token) {
        request.webHost = server;
        request.jwtToken = token;
        request.webValid = true;
    }
    // A token of this form tells the simulator what to answer: the text after "reply=" comes back
    // as the body of the refresh reply. Any other token, such as "launch-token", comes back as
    // "refreshed-launch-token".
    static QString refreshReply(const char* json) { return QStringLiteral("reply=") + QLatin1String(json); }

    static test::PortalSimulator* portal;
};

test::PortalSimulator* PortalRequestsTest::portal = nullptr;

TEST_F(PortalRequestsTest, RefreshStoresTheNewTokenFromATrustedPortal) {
    WebRequest request;
    launched(request, portal->trusted(), QStringLiteral("launch-token"));
    EXPECT_EQ(request.refreshJwtToken(), 0);
    EXPECT_EQ(request.jwtToken, QStringLiteral("refreshed-launch-token"));
    const auto seen = portal->requests(QStringLiteral("/api/viewer_token/refresh"));
    ASSERT_FALSE(seen.isEmpty());
    // Other tests refresh through the same path, so the entry of this test is the last one, not
    // the first.
    const QJsonObject last = seen.last();
    EXPECT_EQ(QJsonDocument::fromJson(last.value(QLatin1String("body")).toString().toUtf8())
                  .object()
                  .value(QLatin1String("jwt"))
                  .toString(),
              QStringLiteral("launch-token"));
    // The portal records a missing header as JSON null. A key absent from the record would be
    // undefined, for which isNull() is false, so this also checks that the field was recorded. The
    // refresh hands over its token in the body alone.
    EXPECT_TRUE(last.value(QLatin1String("authorization")).isNull());
    EXPECT_EQ(last.value(QLatin1String("content_type")).toString(), QStringLiteral("application/json"));
}

TEST_F(PortalRequestsTest, RefreshRepliesSetTheTimerPeriod) {
    struct PeriodCase {
        const char* reply;
        qint32 minutes;
        int period;
    };
    // A reply of 10 minutes gives (10 - 1) * 60000 = 540000. One minute, zero and the string "10"
    // end in the update fallback of 300000. The last reply exceeds 32 bits, so both the stored
    // minutes and the period stop at 2147483647.
    const PeriodCase cases[] = {
        {R"({"jwt":"a","expiresIn":10})", 10, 540000},
        {R"({"jwt":"b","expiresIn":1})", 1, 300000},
        {R"({"jwt":"c","expiresIn":0})", 0, 300000},
        {R"({"jwt":"d","expiresIn":"10"})", 0, 300000},
        {R"({"jwt":"e","expiresIn":100000000000})", 2147483647, 2147483647},
    };
    for (const PeriodCase& c : cases) {
        SCOPED_TRACE(c.reply);
        WebRequest request;
        launched(request, portal->trusted(), refreshReply(c.reply));
        // The timer has to exist before the refresh, since the reply changes the interval of the
        // running timer.
        request.startTokenRefreshTimer();
        ASSERT_NE(request.refreshTimer, nullptr);
        // Before any reply the lifetime is 5 minutes, hence (5 - 1) * 60000.
        EXPECT_EQ(request.refreshTimer->interval(), 240000);
        EXPECT_EQ(request.refreshJwtToken(), 0);
        EXPECT_EQ(request.expiresInMinutes, c.minutes);
        EXPECT_EQ(request.refreshTimer->interval(), c.period);
        EXPECT_TRUE(request.refreshTimer->isActive());
    }
    // A reply without expiresIn differs from one with an unusable value: the new token is taken,
    // but the minutes stay at 5 and the interval at 240000, where an unusable value would set them
    // to 0 and 300000.
    WebRequest unchanged;
    launched(unchanged, portal->trusted(), refreshReply(R"({"jwt":"f"})"));
    unchanged.startTokenRefreshTimer();
    EXPECT_EQ(unchanged.refreshJwtToken(), 0);
    EXPECT_EQ(unchanged.jwtToken, QStringLiteral("f"));
    EXPECT_EQ(unchanged.expiresInMinutes, 5);
    EXPECT_EQ(unchanged.refreshTimer->interval(), 240000);
}

TEST_F(PortalRequestsTest, UnusableRefreshRepliesKeepTheToken) {
    // These cover a reply that is not an object, an empty token, a token that is not a string, and
    // text that is not JSON.
    for (const char* reply : {R"([1])", R"({"jwt":""})", R"({"jwt":7})", R"(no json)"}) {
        SCOPED_TRACE(reply);
        test::CapturedLog log;
        WebRequest request;
        launched(request, portal->trusted(), refreshReply(reply));
        EXPECT_EQ(request.refreshJwtToken(), 1);
        // The token sent was itself the "reply=" text, so finding it unchanged means nothing from
        // the reply was stored.
        EXPECT_EQ(request.jwtToken, refreshReply(reply));
        EXPECT_TRUE(log.text().contains(QStringLiteral("ERROR: Failed to parse token refresh response")));
    }
}

TEST_F(PortalRequestsTest, CertificateFaultsFailTheRequestAndTheTokenStays) {
    struct TlsCase {
        const char* what;
        QString server;
        bool withCa;
    };
    const TlsCase cases[] = {
        {"issuer unknown without the configured CA", portal->trusted(), false},
        {"self-signed certificate", portal->selfSigned(), true},
        {"host name mismatch", portal->mismatched(), true},
    };
    for (const TlsCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.withCa) qunsetenv(kPortalCaVariable);
        // Earlier tests have already left refreshes in the record, so the check compares counts
        // instead of expecting none.
        const qsizetype before = portal->requests(QStringLiteral("/api/viewer_token/refresh")).size();
        test::CapturedLog log;
        WebRequest request;
        launched(request, c.server, QStringLiteral("secret-token"));
        EXPECT_EQ(request.refreshJwtToken(), 1);
        EXPECT_EQ(request.jwtToken, QStringLiteral("secret-token"));
        EXPECT_TRUE(log.text().contains(QStringLiteral("ERROR: SSL Error: "))) << log.text().toStdString();
        EXPECT_TRUE(log.text().contains(QStringLiteral("ERROR: Token refresh request failed: ")));
        // The token never reached the server that failed the check.
        EXPECT_EQ(portal->requests(QStringLiteral("/api/viewer_token/refresh")).size(), before);
        // Without the CA the rows after the first would fail for an unknown issuer, and the host
        // name row would no longer test the name.
        qputenv(kPortalCaVariable, portal->caFile().toUtf8());
    }
}

TEST_F(PortalRequestsTest, RefreshWithoutServerOrTokenIsNotSent) {
    test::CapturedLog log;
    // The first call finds no server. The second has one but still no token, so each of the two
    // checks is reached in turn.
    WebRequest request;
    EXPECT_EQ(request.refreshJwtToken(), 1);
    request.webHost = portal->trusted();
    EXPECT_EQ(request.refreshJwtToken(), 1);
    const QString text = log.text();
    EXPECT_TRUE(text.contains(QStringLiteral("ERROR: Cannot refresh token: webHost is empty")));
    EXPECT_TRUE(text.contains(QStringLiteral("ERROR: Cannot refresh token: current JWT token is empty")));
    request.startTokenRefreshTimer();
    // With no token there is no timer object either, and stopping must cope with the null pointer
    // and log no stop.
    EXPECT_EQ(request.refreshTimer, nullptr);
    request.stopTokenRefreshTimer();
    const QString after = log.text();
    EXPECT_TRUE(after.contains(QStringLiteral("Token refresh timer not started: no web connection or JWT token")));
    EXPECT_FALSE(after.contains(QStringLiteral("Token refresh timer stopped")));
}

// Builds the launch JSON. deviceId is inserted without quotes, so the caller picks its JSON type:
// 42 becomes a number, "\"42\"" a string. The three texts are filled in by a single arg() call,
// which leaves percent signs inside an inserted URL alone.
QByteArray exitLaunch(const QString& server, const QString& url, const char* deviceId) {
    return QStringLiteral(R"({"viewerName":"Brindo","web":{"server":"%1","jwtToken":"launch-token","url":"%2",)"
                          R"("username":"ann","deviceId":%3,"profile":"kvm","instanceNumber":"2"}})")
        .arg(server, url, QLatin1String(deviceId))
        .toUtf8();
}

TEST_F(PortalRequestsTest, ExitPostCarriesTheRefreshedTokenAndTheLaunchTokenInItsHeader) {
    WebRequest request;
    const QString exitUrl = portal->trusted() + QStringLiteral("/vokt/exit-after-refresh");
    request.parseJsonArguments(test::launchArgument(exitLaunch(portal->trusted(), exitUrl, "42")));
    // The refresh has to come before the post, as it is what makes the two tokens differ: the
    // header still carries the one from the launch JSON, the body the current one.
    ASSERT_EQ(request.refreshJwtToken(), 0);
    EXPECT_FALSE(request.SendPostRequestToUrl(request.launchJson));
    const auto seen = portal->requests(QStringLiteral("/vokt/exit-after-refresh"));
    // No other test posts to this path, so an exact count is possible.
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].value(QLatin1String("authorization")).toString(), QStringLiteral("Bearer launch-token"));
    const QString bodyText = seen[0].value(QLatin1String("body")).toString();
    EXPECT_FALSE(bodyText.contains(QLatin1Char('\n')));
    const QJsonObject body = QJsonDocument::fromJson(bodyText.toUtf8()).object();
    EXPECT_EQ(body.value(QLatin1String("jwt")).toString(), QStringLiteral("refreshed-launch-token"));
    EXPECT_EQ(body.value(QLatin1String("target_id")).toInteger(-1), 42);
    EXPECT_EQ(body.value(QLatin1String("command")).toString(), QStringLiteral("disable"));
    EXPECT_EQ(body.value(QLatin1String("voktUser")).toString(), QStringLiteral("ann"));
}

TEST_F(PortalRequestsTest, ExitPostToAnotherHostCarriesNoToken) {
    WebRequest request;
    // The other listener has the same host name and certificate and differs in its port alone,
    // which is enough to make it another origin. The post is still sent there, but without the
    // header and with an empty jwt.
    const QString exitUrl = portal->other() + QStringLiteral("/vokt/exit-elsewhere");
    request.parseJsonArguments(test::launchArgument(exitLaunch(portal->trusted(), exitUrl, "\"42\"")));
    EXPECT_FALSE(request.SendPostRequestToUrl(request.launchJson));
    const auto seen = portal->requests(QStringLiteral("/vokt/exit-elsewhere"));
    ASSERT_EQ(seen.size(), 1);
    EXPECT_TRUE(seen[0].value(QLatin1String("authorization")).isNull());
    const QString bodyText = seen[0].value(QLatin1String("body")).toString();
    EXPECT_FALSE(bodyText.contains(QStringLiteral("launch-token")));
    const QJsonObject body = QJsonDocument::fromJson(bodyText.toUtf8()).object();
    EXPECT_EQ(body.value(QLatin1String("jwt")).toString(QStringLiteral("absent")), QString());
    // The device id was given as a string here, which counts as no target and is written as 0.
    EXPECT_EQ(body.value(QLatin1String("target_id")).toInteger(-1), 0);
}

TEST_F(PortalRequestsTest, ExitPostFailuresAreReported) {
    struct ExitCase {
        QString text;
        const char* line;
    };
    const QString failing = portal->trusted() + QStringLiteral("/vokt/fail");
    // The rows follow the course of the call: the text is parsed, then "web" and "url" are looked
    // up, then the server answers with an error status, and last the connection itself fails on a
    // self-signed certificate.
    const ExitCase cases[] = {
        {QStringLiteral("[]"), "ERROR: SendPostRequestToUrl: Invalid JSON data"},
        {QStringLiteral("{}"), "ERROR: SendPostRequestToUrl: JSON does not contain 'web' object"},
        {QStringLiteral(R"({"web":{"url":""}})"), "ERROR: SendPostRequestToUrl: 'url' field is empty or missing"},
        {QString::fromUtf8(exitLaunch(portal->trusted(), failing, "1")),
         "ERROR: SendPostRequestToUrl: HTTP Status Code: 500"},
        {QString::fromUtf8(exitLaunch(portal->selfSigned(), portal->selfSigned() + QStringLiteral("/x"), "1")),
         "ERROR: SendPostRequestToUrl: Error sending request: "},
    };
    for (const ExitCase& c : cases) {
        SCOPED_TRACE(c.line);
        test::CapturedLog log;
        WebRequest request;
        // The text goes straight to SendPostRequestToUrl without parseJsonArguments, which would
        // otherwise supply the server.
        request.webHost = portal->trusted();
        EXPECT_TRUE(request.SendPostRequestToUrl(c.text));
        EXPECT_TRUE(log.text().contains(QLatin1String(c.line))) << log.text().toStdString();
    }
}

// Plain HTTP carries the token in clear: the portal is reached that way on
// this machine's loopback only. Elsewhere neither request is sent.
TEST_F(PortalRequestsTest, OverPlainHttpTheTokenGoesToALoopbackAddressOnly) {
    const QString refreshPath = QStringLiteral("/api/viewer_token/refresh");
    // Counts the entries that came in through the plain HTTP listener, since HTTPS refreshes from
    // other tests share the same path in the record.
    const auto plainRequests = [](const QString& path) {
        qsizetype count = 0;
        for (const QJsonObject& entry : portal->requests(path))
            count += entry.value(QLatin1String("listener")).toString() == QLatin1String("plain") ? 1 : 0;
        return count;
    };
    {
        WebRequest request;
        launched(request, portal->plainLoopback(), QStringLiteral("loopback-token"));
        EXPECT_EQ(request.refreshJwtToken(), 0);
        EXPECT_EQ(request.jwtToken, QStringLiteral("refreshed-loopback-token"));
    }
    const qsizetype refreshes = plainRequests(refreshPath);
    EXPECT_EQ(refreshes, 1);

    test::CapturedLog log;
    // This address leads to the same listener on this machine. A request that was sent would
    // therefore show up in the record, so an unchanged count means it was held back and not merely
    // lost.
    const QString elsewhere = portal->plainAnyAddress();
    WebRequest request;
    request.parseJsonArguments(test::launchArgument(
        exitLaunch(elsewhere, elsewhere + QStringLiteral("/vokt/exit-plain?t=1"), "1")));
    EXPECT_EQ(request.refreshJwtToken(), 1);
    EXPECT_TRUE(request.SendPostRequestToUrl(request.launchJson));
    EXPECT_EQ(plainRequests(refreshPath), refreshes);
    EXPECT_EQ(plainRequests(QStringLiteral("/vokt/exit-plain")), 0);
    const QString text = log.text();
    // The message names the full URL of the refused request. For the exit post it stops before
    // "?t=1", as logged URLs leave out their query.
    EXPECT_TRUE(text.contains(QStringLiteral("ERROR: Cannot refresh token: ") + elsewhere +
                              QStringLiteral("/api/viewer_token/refresh is neither https nor http to a loopback "
                                             "address; the token is not sent")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("ERROR: SendPostRequestToUrl: ") + elsewhere +
                              QStringLiteral("/vokt/exit-plain is neither https nor http to a loopback address; "
                                             "the token is not sent")));
}

// A portal may put a token in the exit URL's query: the log names the URL
// without it (and without user information or fragment), on every line.
TEST_F(PortalRequestsTest, LoggedUrlsLeaveOutTheirQuery) {
    struct QueryCase {
        const char* name;
        const char* path;
        bool fails;
    };
    const QueryCase cases[] = {
        {.name = "answered", .path = "/vokt/exit-query", .fails = false},
        {.name = "refused with 500", .path = "/vokt/fail", .fails = true},
    };
    for (const QueryCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::CapturedLog log;
        WebRequest request;
        // QUrl adds the query and fragment, so the launch carries a full URL while the expected
        // log text is put together from server and path.
        QUrl exitUrl(portal->trusted() + QLatin1String(c.path));
        exitUrl.setQuery(QStringLiteral("token=query-secret"));
        exitUrl.setFragment(QStringLiteral("fragment-secret"));
        request.parseJsonArguments(test::launchArgument(exitLaunch(portal->trusted(), exitUrl.toString(), "1")));
        EXPECT_EQ(request.SendPostRequestToUrl(request.launchJson), c.fails);
        const QString text = log.text();
        const QString bare = portal->trusted() + QLatin1String(c.path);
        // The " $$<" that follows directly shows that the logged URL ends with its path; anything
        // left of the query would stand in between. This line is written while the launch is
        // parsed, the next one when the post is sent.
        EXPECT_TRUE(text.contains(QStringLiteral("Stored web.url for POST request: ") + bare + QLatin1String(" $$<")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Sending POST request to: ") + bare + QLatin1String(" $$<")));
        EXPECT_FALSE(text.contains(QStringLiteral("query-secret"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("fragment-secret")));
        EXPECT_FALSE(text.contains(QStringLiteral("launch-token")));
    }
}

}  // namespace
}  // namespace lumikon
