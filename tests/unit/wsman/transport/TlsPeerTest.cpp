// TLS against openssl s_server: protocol versions, server verification against
// -cacert, host names, untrusted certificates, and client certificates.
#include <gtest/gtest.h>

#include "PeerProcess.h"
#include "wsman/transport/Connection.h"

namespace pelk {
namespace {

using testing::PeerProcess;
using testing::TempFolder;

// Makes a fresh set of keys and certificates for each test: two separate authorities, certificates
// issued by them and one self-signed certificate. Each connection then gets its own openssl server
// process, which accepts a single client.
class TlsPeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (testing::findProgram("openssl").empty())
            GTEST_SKIP() << "openssl is not installed";
        // The -nodes option leaves the key unencrypted, so later openssl commands can sign with it
        // without asking for a passphrase. A failed assertion here keeps the test body from
        // running.
        ASSERT_EQ(openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout",
                           dir_.file("ca.key"), "-out", dir_.file("ca.pem"), "-subj", "/CN=Test CA", "-days", "2"}),
                  0);
        issue("server", "subjectAltName=DNS:localhost,IP:127.0.0.1");
        // Signed by the same authority as the server certificate, so only the name can be the
        // reason for refusing it.
        issue("other", "subjectAltName=DNS:other.example");
        issue("client", "extendedKeyUsage=clientAuth");
        ASSERT_EQ(openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout",
                           dir_.file("other-ca.key"), "-out", dir_.file("other-ca.pem"), "-subj", "/CN=Other CA",
                           "-days", "2"}),
                  0);
        // Has the same usage as the client certificate but comes from the second authority, which
        // the servers in these tests are not told to trust.
        issue("stranger", "extendedKeyUsage=clientAuth", "other-ca");
        ASSERT_EQ(openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout",
                           dir_.file("self.key"), "-out", dir_.file("self.pem"), "-subj", "/CN=self", "-days", "2",
                           "-addext", "subjectAltName=IP:127.0.0.1"}),
                  0);
    }

    // Takes the arguments by value because the program name is put in front of them. The result is
    // the exit code, and the output goes to a log in the test's folder.
    int openssl(std::vector<std::string> args)
    {
        args.insert(args.begin(), "openssl");
        return testing::runProgram(args, dir_.file("openssl.log"));
    }

    // Creates a key and a certificate signed by the given authority in one command, so that
    // authority's files must exist already. A failed assertion only returns from this helper and
    // SetUp carries on, but googletest still skips the test body after a fatal failure.
    void issue(const std::string& name, const std::string& extension, const std::string& ca = "ca")
    {
        ASSERT_EQ(openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout",
                           dir_.file(name + ".key"), "-out", dir_.file(name + ".pem"), "-subj", "/CN=" + name,
                           "-days", "2", "-CA", dir_.file(ca + ".pem"), "-CAkey", dir_.file(ca + ".key"), "-addext",
                           extension}),
                  0);
    }

    // The server takes one connection and then ends, so every request needs a new call and a peer
    // kept alive until the request is done.
    std::unique_ptr<PeerProcess> serve(int port, const std::string& cert, const std::vector<std::string>& extra)
    {
        std::vector<std::string> args{"openssl", "s_server", "-accept", "127.0.0.1:" + std::to_string(port),
                                      "-cert", dir_.file(cert + ".pem"), "-key", dir_.file(cert + ".key"),
                                      "-naccept", "1"};
        args.insert(args.end(), extra.begin(), extra.end());
        // s_server answers with whatever its standard input holds: one HTTP reply.
        dir_.write("reply.http", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\n<ok/>");
        // The reply file is written first because the process gets it as standard input. The port
        // in the log name keeps the "ACCEPT" lines of servers on other ports from satisfying the
        // wait below.
        auto peer = std::make_unique<PeerProcess>(args, dir_.file("s_server" + std::to_string(port) + ".log"), std::vector<std::string>{},
                                                  dir_.file("reply.http"));
        // A probe connection would use up the one accept: wait for its "ACCEPT" line instead.
        EXPECT_TRUE(testing::waitForLogText(dir_.file("s_server" + std::to_string(port) + ".log"), "ACCEPT"));
        return peer;
    }

    // Trusts the first authority by default. Tests change certificate files and verification flags
    // on the returned client, so those settings have to be made before sendRequest.
    WsManClient client(int port)
    {
        WsManClient c;
        c.hostName = "127.0.0.1";
        c.port = port;
        c.scheme = "https";
        c.timeout = 5;
        c.caCertFile = dir_.file("ca.pem");
        attachConnection(c);
        return c;
    }

    TempFolder dir_;
};

TEST_F(TlsPeer, VerifiedServerOverTls12AndTls13)
{
    for (const char* version : {"-tls1_2", "-tls1_3"}) {
        SCOPED_TRACE(version);
        const int port = testing::freeLoopbackPort();
        // The variable keeps the server process alive until the end of this pass; dropping the
        // result would stop it before the request.
        auto peer = serve(port, "server", {version});
        WsManClient c = client(port);
        c.transport->sendRequest(c, "<a/>");
        EXPECT_EQ(c.lastError, kErrorNone) << c.errorText;
        EXPECT_EQ(c.responseStatus, 200);
    }
}

TEST_F(TlsPeer, RefusedServerCertificatesUnlessVerificationIsOff)
{
    // A refused certificate keeps the failure's own text and adds what to do.
    const std::string failed = "TLS connection failed. Verify TLS version compatibility and certificate validity.\n";
    struct Row { const char* name; const char* cert; std::string caFile; int code; std::string text; };
    // The first three rows fail on the certificate the server presents. The last one fails on our
    // own CA file, has a different code, and its empty text is not compared.
    const Row rows[] = {
        {"certificate for another host name", "other", dir_.file("ca.pem"), kErrorSsl,
         failed + "The system's certificate does not name 127.0.0.1 (IP address mismatch): connect with the name "
                  "or address it was issued for."},
        {"untrusted self-signed certificate", "self", "", kErrorSsl,
         failed + "The system's certificate is not trusted (self-signed certificate): name the certificate of the "
                  "CA that issued it (for a self-signed certificate, the certificate itself) with -cacert FILE "
                  "(\"cacert\" in JSON input)."},
        {"certificate from a CA not trusted", "server", "", kErrorSsl,
         failed + "The system's certificate is not trusted (unable to get local issuer certificate): name the "
                  "certificate of the CA that issued it (for a self-signed certificate, the certificate itself) "
                  "with -cacert FILE (\"cacert\" in JSON input)."},
        {"unreadable -cacert file", "server", dir_.file("missing.pem"), kErrorClientCertificate, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row runs twice. The pass without verification must succeed with the same
        // certificate, which shows that the server works and that the check alone caused the
        // refusal. It also requires an unreadable CA file to do no harm when nothing is verified.
        for (bool verify : {true, false}) {
            SCOPED_TRACE(verify ? "verify" : "-C");
            const int port = testing::freeLoopbackPort();
            auto peer = serve(port, row.cert, {});
            WsManClient c = client(port);
            c.caCertFile = row.caFile;
            c.verifyPeer = c.verifyHost = verify;
            c.transport->sendRequest(c, "<a/>");
            EXPECT_EQ(c.lastError, verify ? row.code : kErrorNone) << c.errorText;
            if (verify && row.code == kErrorSsl) {
                EXPECT_EQ(c.errorText, row.text);
            }
        }
    }
}

TEST_F(TlsPeer, ClientCertificateWhenTheServerDemandsOne)
{
    struct Row { const char* name; std::string cert; std::string key; int code; };
    // Rows with a file that cannot be used expect the client certificate code. Having no
    // certificate at all is a valid setup on our side, so there the server's refusal shows up as
    // an SSL error. The last row passes a certificate file where a private key is expected.
    const Row rows[] = {
        {"certificate and key files", dir_.file("client.pem"), dir_.file("client.key"), kErrorNone},
        {"no certificate", "", "", kErrorSsl},
        {"missing certificate file", dir_.file("nope.pem"), "", kErrorClientCertificate},
        {"key that is not a key", dir_.file("client.pem"), dir_.file("ca.pem"), kErrorClientCertificate},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const int port = testing::freeLoopbackPort();
        // The capital -Verify demands a client certificate, where -verify would only ask for one.
        // TLS 1.2 is fixed here because its server judges the certificate before the handshake
        // ends.
        auto peer = serve(port, "server", {"-tls1_2", "-Verify", "1", "-CAfile", dir_.file("ca.pem")});
        WsManClient c = client(port);
        c.clientCertFile = row.cert;
        c.clientKeyFile = row.key;
        c.transport->sendRequest(c, "<a/>");
        EXPECT_EQ(c.lastError, row.code) << c.errorText;
    }
}

// Under TLS 1.3 the server judges our certificate after our side of the handshake
// has ended: its refusal arrives as an alert on the first write or read.
TEST_F(TlsPeer, ACertificateRefusedAfterTheTls13HandshakeIsAnSslErrorNamingTheAlert)
{
    struct Row { const char* name; std::string cert; std::string key; const char* alert; };
    const Row rows[] = {
        {"no certificate", "", "", "certificate required"},
        {"certificate from another CA", dir_.file("stranger.pem"), dir_.file("stranger.key"), "unknown ca"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const int port = testing::freeLoopbackPort();
        // Without -verify_return_error s_server reports a failed check but goes on with the
        // connection, so the certificate from the other authority would not be refused.
        auto peer = serve(port, "server",
                          {"-tls1_3", "-Verify", "1", "-verify_return_error", "-CAfile", dir_.file("ca.pem")});
        WsManClient c = client(port);
        c.clientCertFile = row.cert;
        c.clientKeyFile = row.key;
        c.transport->sendRequest(c, "<a/>");
        EXPECT_EQ(c.lastError, kErrorSsl) << c.errorText;
        // rfind with position 0 can match only at the start of the text, so a result of 0 means
        // that the text begins with this prefix.
        EXPECT_EQ(c.errorText.rfind("SSL connection error: ", 0), 0u) << c.errorText;
        EXPECT_NE(c.errorText.find(row.alert), std::string::npos) << c.errorText;
        // A status of 0 shows that the refusal was not taken for an HTTP reply.
        EXPECT_EQ(c.responseStatus, 0);
    }
}

}  // namespace
}  // namespace pelk
