// Digest against real servers: lighttpd (MD5 and SHA-256) and apache2
// mod_auth_digest, and apache2 closing idle keep-alive connections.
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include "PeerProcess.h"
#include "wsman/transport/Connection.h"
#include "wsman/transport/HttpAuthDigest.h"
#include "wsman/transport/TransportLog.h"

namespace pelk {
namespace {

using testing::PeerProcess;
using testing::TempFolder;

// Starts real lighttpd and apache2 servers on loopback ports and lets the client's own connection
// log in to them with Digest. Each starter writes a page, a user file and a configuration into a
// temporary folder and returns the running process, or null when the program is not installed,
// which the tests turn into a skip. The tests pick the port first, wait until the server listens
// on it and only then send. The user name, realm and password behind the user file's hash must
// match what the clients use, or each login ends in 401.
std::string digestLine(DigestAlgorithm algorithm)
{
    return "admin:wsman:" + hexDigest(algorithm, {"admin:wsman:secret"}) + "\n";
}

std::unique_ptr<PeerProcess> startLighttpd(const TempFolder& dir, int port, const char* algorithm)
{
    if (testing::findProgram("lighttpd").empty())
        return nullptr;
    dir.write("wsman", "<ok/>");
    // Decides which hash the user file holds. "MD5|SHA-256" contains "SHA-256" as well, so that
    // server gets the SHA-256 hash, while plain "MD5" gets the MD5 one.
    const bool sha256 = std::string(algorithm).find("SHA-256") != std::string::npos;
    dir.write("users", digestLine(sha256 ? DigestAlgorithm::Sha256 : DigestAlgorithm::Md5));
    dir.write("lighttpd.conf",
              "server.modules = (\"mod_auth\", \"mod_authn_file\")\n"
              "server.document-root = \"" + dir.path() + "\"\n"
              "server.bind = \"127.0.0.1\"\nserver.port = " + std::to_string(port) + "\n"
              "server.errorlog = \"" + dir.file("error.log") + "\"\n"
              "auth.backend = \"htdigest\"\nauth.backend.htdigest.userfile = \"" + dir.file("users") + "\"\n"
              "auth.require = (\"/\" => (\"method\" => \"digest\", \"algorithm\" => \"" + algorithm +
              "\", \"realm\" => \"wsman\", \"require\" => \"valid-user\"))\n");
    // The option -D keeps lighttpd in the foreground, so the started process is the server itself
    // and not a parent that exits at once.
    return std::make_unique<PeerProcess>(std::vector<std::string>{"lighttpd", "-D", "-f", dir.file("lighttpd.conf")},
                                         dir.file("peer.log"));
}

std::unique_ptr<PeerProcess> startApache(const TempFolder& dir, int port)
{
    if (testing::findProgram("apache2").empty())
        return nullptr;
    const std::string modules = "/usr/lib/apache2/modules/";
    dir.write("wsman", "<ok/>");
    dir.write("users", digestLine(DigestAlgorithm::Md5));
    std::string conf;
    // Builds one line per module; "auth_digest", for example, becomes "LoadModule
    // auth_digest_module /usr/lib/apache2/modules/mod_auth_digest.so".
    for (const char* module : {"mpm_event", "authz_core", "authn_core", "authn_file", "authz_user", "auth_digest"})
        conf += std::string("LoadModule ") + module + "_module " + modules + "mod_" + module + ".so\n";
    // KeepAliveTimeout 1 makes apache2 close an idle connection after one second, which the
    // reconnection test relies on. AuthName has to equal the realm hashed in digestLine.
    conf += "ServerName localhost\nListen 127.0.0.1:" + std::to_string(port) + "\n"
            "PidFile " + dir.file("httpd.pid") + "\nDefaultRuntimeDir " + dir.path() + "\n"
            "ErrorLog " + dir.file("error.log") + "\nUser daemon\nGroup daemon\n"
            "KeepAlive On\nKeepAliveTimeout 1\n"
            "DocumentRoot " + dir.path() + "\n"
            "<Location />\n  AuthType Digest\n  AuthName wsman\n  AuthDigestProvider file\n"
            "  AuthUserFile " + dir.file("users") + "\n  Require valid-user\n</Location>\n";
    dir.write("apache2.conf", conf);
    return std::make_unique<PeerProcess>(
        std::vector<std::string>{"apache2", "-f", dir.file("apache2.conf"), "-DFOREGROUND"}, dir.file("peer.log"));
}

// Pairs a name for the failure trace with a starter; std::function lets the lambdas with a bound
// algorithm and the plain startApache share one signature.
struct DigestPeer {
    const char* name;
    std::function<std::unique_ptr<PeerProcess>(const TempFolder&, int)> start;
};

const DigestPeer kPeers[] = {
    {"lighttpd MD5", [](const TempFolder& d, int p) { return startLighttpd(d, p, "MD5"); }},
    {"lighttpd SHA-256", [](const TempFolder& d, int p) { return startLighttpd(d, p, "SHA-256"); }},
    // Offers SHA-256 first, then MD5, in two challenges; the user file holds the
    // SHA-256 hash only, so only an answer to the server's first choice passes.
    {"lighttpd SHA-256 and MD5", [](const TempFolder& d, int p) { return startLighttpd(d, p, "MD5|SHA-256"); }},
    {"apache2 mod_auth_digest", startApache},
};

TEST(DigestPeer, RightPasswordGets200AfterOne401WrongOneGets401)
{
    for (const DigestPeer& peerKind : kPeers) {
        SCOPED_TRACE(peerKind.name);
        TempFolder dir;
        // Chosen before the start, because the port is written into the server's configuration.
        const int port = testing::freeLoopbackPort();
        auto peer = peerKind.start(dir, port);
        if (!peer)
            GTEST_SKIP() << peerKind.name << " is not installed";
        ASSERT_TRUE(testing::waitForPort(port)) << peerKind.name << " did not start; see " << dir.file("peer.log");
        for (const char* password : {"secret", "wrong"}) {
            SCOPED_TRACE(password);
            // A new client for each password, so no open connection or earlier challenge carries
            // over from the right password to the wrong one.
            WsManClient client;
            client.hostName = "127.0.0.1";
            client.port = port;
            client.user = "admin";
            client.password = platform::Secret(password);
            client.timeout = 5;
            attachConnection(client);
            client.transport->sendRequest(client, "<a/>");
            // A rejected password is still a complete HTTP exchange: the client reports it through
            // status 401 and leaves lastError at kErrorNone.
            EXPECT_EQ(client.lastError, kErrorNone) << client.errorText;
            EXPECT_EQ(client.responseStatus, std::string(password) == "secret" ? 200 : 401);
            if (client.responseStatus == 200) {
                EXPECT_EQ(client.responseBuffer, "<ok/>");
            }
        }
    }
}

TEST(DigestPeer, IdleConnectionClosedByServerIsReopenedOnce)
{
    TempFolder dir;
    const int port = testing::freeLoopbackPort();
    auto peer = startApache(dir, port);
    if (!peer)
        GTEST_SKIP() << "apache2 is not installed";
    ASSERT_TRUE(testing::waitForPort(port));
    WsManClient client;
    client.hostName = "127.0.0.1";
    client.port = port;
    client.user = "admin";
    client.password = platform::Secret("secret");
    attachConnection(client);
    // Opens the connection and completes the login, so that the second request starts from a
    // connection that has been used and then left idle.
    client.transport->sendRequest(client, "<a/>");
    ASSERT_EQ(client.responseStatus, 200);
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));  // past KeepAliveTimeout 1
    // Raised only now, so the captured log covers the second request alone; the reconnection line
    // checked below comes from this logging.
    setTransportLogLevel(1);
    ::testing::internal::CaptureStderr();
    client.transport->sendRequest(client, "<b/>");
    const std::string log = ::testing::internal::GetCapturedStderr();
    setTransportLogLevel(0);
    EXPECT_EQ(client.responseStatus, 200) << log;
    EXPECT_EQ(client.lastError, kErrorNone);
    EXPECT_NE(log.find("[HTTP] _try_reconnect: OK"), std::string::npos) << log;
}

}  // namespace
}  // namespace pelk
