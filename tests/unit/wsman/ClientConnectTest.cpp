// Connecting to a managed system: namespace discovery, wake-up retries,
// refused logins and certificates, and Identify, against the DASH simulator.
#include "SimulatorProcess.h"
#include "transport/PeerProcess.h"
#include "transport/ScriptedServer.h"

#include "platform/Clock.h"
#include "wsman/ClientBringUp.h"
#include "wsman/ClientConnect.h"
#include "wsman/PelkError.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>

namespace pelk {
namespace {

using test::SimulatorProcess;

// Plain HTTP with the name admin; tests that need TLS, a proxy or another timeout change the
// returned settings.
ConnectionSettings loginFor(const std::string& password) {
    ConnectionSettings p;
    p.user = "admin";
    p.password = platform::Secret(password);
    p.scheme = "http";
    p.timeout = 5;
    return p;
}

// Goes through the retrying connect, so a test sees the wake-up policy too. Where an attempt may
// be retried, a FakeClockScope must exist first, or the waits are real.
std::unique_ptr<IClient> connectTo(int port, const std::string& password) {
    return connectWithWakeRetries(DiscoveredTarget("127.0.0.1", std::to_string(port)), loginFor(password));
}

// A loopback port with nothing listening on it.
int closedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is left at zero, so bind() picks a free one; getsockname() then tells which, in
    // network byte order. listen() is not called, so nothing accepts there.
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

// Replaces the clock for the whole process while it lives, so waits are added up in totalSlept()
// and not slept. The member is constructed before the constructor body registers its address, and
// the destructor takes the registration back before the member goes. As the address is what is
// registered, the object must stay where it was made.
class FakeClockScope {
public:
    FakeClockScope() { platform::setClockForTesting(&clock); }
    ~FakeClockScope() { platform::setClockForTesting(nullptr); }
    platform::FakeClock clock;
};

TEST(ClientConnect, DiscoversTheNamespacesOfTheSystem) {
    SimulatorProcess simulator;
    ASSERT_GT(simulator.port(), 0);
    std::unique_ptr<IClient> client = connectTo(simulator.port(), "secret");
    // The settings name no namespace, so both answers come from asking the system.
    EXPECT_EQ(client->getInteropNamespace(), "root/interop");
    EXPECT_EQ(client->getNamespace(), "root/cimv2");
    EXPECT_EQ(client->getHostName(), "127.0.0.1");
}

TEST(ClientConnect, MovesOnWhenACandidateNamespaceFaults) {
    SimulatorProcess simulator({"--require-namespace"});
    ASSERT_GT(simulator.port(), 0);
    std::unique_ptr<IClient> client = connectTo(simulator.port(), "secret");
    EXPECT_EQ(client->getInteropNamespace(), "root/interop");
}

TEST(ClientConnect, ARefusedLoginFailsAtOnceWithoutWaiting) {
    SimulatorProcess simulator;
    ASSERT_GT(simulator.port(), 0);
    // From here on a wait is counted and not slept, so an unwanted retry shows up as a total above
    // zero.
    FakeClockScope fake;
    try {
        connectTo(simulator.port(), "wrong");
        FAIL() << "no exception";
    } catch (const EConnectionFailed& e) {
        EXPECT_EQ(e.statusMessage(), "HTTP/HTTPS Error - Unauthorized");
    }
    EXPECT_EQ(fake.clock.totalSlept(), platform::Clock::Duration::zero()) << "no wake-up retries";
}

// Keys and certificates made by openssl for one test: a CA the simulator trusts
// for clients, its server certificate, and a client certificate from another CA.
class CertificateFolder {
public:
    CertificateFolder() {
        ok_ = makeCa("ca") && makeCa("other-ca") && issue("server", "ca", "subjectAltName=IP:127.0.0.1") &&
              issue("stranger", "other-ca", "extendedKeyUsage=clientAuth");
    }
    bool ok() const { return ok_; }
    std::string file(const std::string& name) const { return dir_.file(name); }

private:
    // The shared options go in front of the caller's. -nodes leaves the key without a passphrase,
    // so nothing prompts during the test, and the output goes to a log in the temporary folder. An
    // exit code of 0 counts as success.
    bool openssl(std::vector<std::string> args) {
        args.insert(args.begin(), {"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256",
                                   "-nodes", "-days", "2"});
        return testing::runProgram(args, dir_.file("openssl.log")) == 0;
    }
    bool makeCa(const std::string& name) {
        // With no -CA option, the certificate is signed with its own key and can serve as a root.
        return openssl({"-keyout", file(name + ".key"), "-out", file(name + ".pem"), "-subj", "/CN=" + name});
    }
    bool issue(const std::string& name, const std::string& ca, const std::string& extension) {
        return openssl({"-keyout", file(name + ".key"), "-out", file(name + ".pem"), "-subj", "/CN=" + name, "-CA",
                        file(ca + ".pem"), "-CAkey", file(ca + ".key"), "-addext", extension});
    }

    testing::TempFolder dir_;
    bool ok_ = false;
};

// Under TLS 1.3 the refusal of our certificate comes after the handshake, as an
// alert on the first exchange: it is a refusal all the same, not a sleeping system.
TEST(ClientConnect, ARefusedClientCertificateFailsAtOnceNamingTheAlert) {
    if (testing::findProgram("openssl").empty()) GTEST_SKIP() << "openssl is not installed";
    CertificateFolder certs;
    ASSERT_TRUE(certs.ok());
    // The server's side is in order: its certificate comes from the CA the client is given below.
    // The only mismatch is the client certificate, issued by other-ca while the simulator accepts
    // clients of ca, so the failure must be the refusal of that certificate.
    SimulatorProcess simulator({"--tls", "--cert", certs.file("server.pem"), "--key", certs.file("server.key"),
                                "--client-ca", certs.file("ca.pem")});
    ASSERT_GT(simulator.port(), 0);
    FakeClockScope fake;
    ConnectionSettings p = loginFor("secret");
    p.scheme = "https";
    p.caCertFile = certs.file("ca.pem");
    p.clientCertFile = certs.file("stranger.pem");
    p.clientKeyFile = certs.file("stranger.key");
    try {
        connectWithWakeRetries(DiscoveredTarget("127.0.0.1", std::to_string(simulator.port())), p);
        FAIL() << "no exception";
    } catch (const EConnectionFailed& e) {
        EXPECT_EQ(e.statusMessage(), "SSL connection error: tlsv1 alert unknown ca");
    }
    EXPECT_EQ(fake.clock.totalSlept(), platform::Clock::Duration::zero()) << "no wake-up retries";
}

// A system that accepted the connection is awake: what fails after that would
// fail again after a wake-up wait, so it is reported at once.
TEST(ClientConnect, AFailureAfterTheConnectionWasAcceptedIsNotRetried) {
    using testing::ScriptedPeer;
    struct Row {
        const char* name;
        const char* scheme;
        bool accept;
        testing::ScriptedServer::Script script;
    };
    // Each row fails at a later point than the connection itself. The first script does nothing,
    // so the TLS handshake stays unanswered. The second reads the request and then blocks in a
    // second read, which keeps the connection open without a reply. The third answers with bytes
    // that are not HTTP, and the fourth announces a body of 9000000 bytes and sends only the
    // header.
    const Row rows[] = {
        {"TLS handshake never answered", "https", false, [](ScriptedPeer&, int) {}},
        {"reply never comes", "http", true,
         [](ScriptedPeer& peer, int) {
             peer.readHttpRequest();
             peer.readHttpRequest();  // returns when the client gives up
         }},
        {"reply is not HTTP", "http", true,
         [](ScriptedPeer& peer, int) {
             // The length is given because the bytes contain a zero; built from the pointer alone,
             // the string would end after three bytes.
             if (!peer.readHttpRequest().empty()) peer.write(std::string("\x15\x03\x03\x00\x02\x02\x46", 7));
         }},
        {"reply over the size limit", "http", true,
         [](ScriptedPeer& peer, int) {
             if (!peer.readHttpRequest().empty()) peer.write("HTTP/1.1 200 OK\r\nContent-Length: 9000000\r\n\r\n");
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        testing::ScriptedServer server(row.script, row.accept);
        FakeClockScope fake;
        ConnectionSettings p = loginFor("secret");
        p.scheme = row.scheme;
        // Two of the rows never get an answer, so a short timeout keeps the test quick.
        p.timeout = 1;
        EXPECT_THROW(connectWithWakeRetries(DiscoveredTarget("127.0.0.1", std::to_string(server.port())), p),
                     EConnectionFailed);
        EXPECT_EQ(fake.clock.totalSlept(), platform::Clock::Duration::zero()) << "no wake-up retries";
    }
}

// A reply to the first Enumerate that cannot be read keeps the text connecting
// has always given and says why as the status's detail, in the words the
// data phase uses for the same reply.
TEST(ClientConnect, AnUnreadableReplySaysWhy) {
    using testing::ScriptedPeer;
    const std::string envelope = "<s:Envelope xmlns:s='http://www.w3.org/2003/05/soap-envelope'><s:Body/></s:Envelope>";
    struct Row {
        const char* name;
        std::string reply;
        const char* message;
        const char* detail;
    };
    // The message keeps its general wording and the detail gives the cause. The entity row is
    // refused for its DOCTYPE, so the entity never comes into play. The first 40 characters of the
    // envelope end inside the namespace address, which leaves broken XML. A redirect ends the
    // attempt with its status number. The last row has a message of its own for status 500, so its
    // detail stays empty.
    const Row rows[] = {
        {"empty", testing::httpReply(200, ""), "Unknown HTTP/HTTPS Error", "Empty reply"},
        {"DOCTYPE", testing::httpReply(200, "<!DOCTYPE s:Envelope []>" + envelope), "Unknown HTTP/HTTPS Error",
         "Reply refused: it carries a DOCTYPE"},
        {"external entity",
         testing::httpReply(200, "<!DOCTYPE x [<!ENTITY e SYSTEM 'file:///etc/passwd'>]><x>&e;</x>"),
         "Unknown HTTP/HTTPS Error", "Reply refused: it carries a DOCTYPE"},
        {"cut short", testing::httpReply(200, envelope.substr(0, 40)), "Unknown HTTP/HTTPS Error",
         "Reply is not well-formed XML"},
        {"redirect", testing::httpReply(302, "", "Location: http://192.0.2.1/wsman\r\n"), "Unknown HTTP/HTTPS Error",
         "HTTP status 302"},
        {"a status with its own text", testing::httpReply(500, ""), "HTTP/HTTPS Error - Internal Server Error", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Gives the same reply to each request on the connection; an empty read means the client
        // has gone and ends the loop.
        testing::ScriptedServer server([&](ScriptedPeer& peer, int) {
            while (!peer.readHttpRequest().empty()) peer.write(row.reply);
        });
        FakeClockScope fake;
        try {
            connectWithWakeRetries(DiscoveredTarget("127.0.0.1", std::to_string(server.port())), loginFor("secret"));
            FAIL() << "no exception";
        } catch (const EConnectionFailed& e) {
            EXPECT_EQ(e.statusMessage(), row.message);
            // Only the start is compared, so more text may follow the expected detail. For a row
            // that expects no detail this comparison would hold for whatever came back, since zero
            // characters are compared; the next check makes sure that the detail is really empty
            // there.
            EXPECT_EQ(e.statusDetail().substr(0, std::string(row.detail).size()), row.detail);
            EXPECT_EQ(e.statusDetail().empty(), std::string(row.detail).empty()) << e.statusDetail();
        }
    }
}

TEST(ClientConnect, PlainHttpToATlsPortIsNotRetried) {
    if (testing::findProgram("openssl").empty()) GTEST_SKIP() << "openssl is not installed";
    CertificateFolder certs;
    ASSERT_TRUE(certs.ok());
    SimulatorProcess simulator({"--tls", "--cert", certs.file("server.pem"), "--key", certs.file("server.key")});
    ASSERT_GT(simulator.port(), 0);
    FakeClockScope fake;
    // The scheme stays http from loginFor(), while the simulator speaks TLS on that port.
    ConnectionSettings p = loginFor("secret");
    p.timeout = 1;
    EXPECT_THROW(connectWithWakeRetries(DiscoveredTarget("127.0.0.1", std::to_string(simulator.port())), p),
                 EConnectionFailed);
    EXPECT_EQ(fake.clock.totalSlept(), platform::Clock::Duration::zero()) << "no wake-up retries";
}

TEST(ClientConnect, AnUnreachableSystemGetsThreeAttemptsThirtySecondsApart) {
    FakeClockScope fake;
    EXPECT_THROW(connectTo(closedPort(), "secret"), EConnectionFailed);
    // Three attempts have two waits between them: 2 x 30 s = 60 s.
    EXPECT_EQ(fake.clock.totalSlept(), std::chrono::seconds(60));
}

// A SOCKS5 proxy that takes the request and answers it with `code`.
testing::ScriptedServer::Script socksAnswering(char code) {
    return [code](testing::ScriptedPeer& peer, int) {
        // The greeting has to offer exactly one method, no authentication; for any other greeting
        // the script ends without an answer.
        if (peer.readExact(3) != std::string("\x05\x01\x00", 3)) return;
        peer.write(std::string("\x05\x00", 2));
        const std::string head = peer.readExact(5);
        peer.readExact(static_cast<unsigned char>(head[4]) + 2);
        peer.writeAndClose(std::string("\x05", 1) + code + std::string("\x00\x01\x00\x00\x00\x00\x00\x00", 8));
    };
}

// The wake-up waits are said once on standard error, at the default verbosity;
// what waking cannot cure (a name without an address, an unusable proxy
// setting, a proxy that does not answer) fails at once, with nothing
// announced. A proxy that answers but cannot reach the system is waited on as
// the system itself would be: the system behind it may be asleep.
TEST(ClientConnect, WakeUpWaitsAreAnnouncedOnceAndOnlyWhereWakingCanHelp) {
    const std::string closed = std::to_string(closedPort());
    testing::ScriptedServer notSocks([](testing::ScriptedPeer& peer, int) {
        peer.writeAndClose("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
    });
    testing::ScriptedServer targetRefused(socksAnswering('\x05'));
    testing::ScriptedServer loginAsked([](testing::ScriptedPeer& peer, int) {
        if (peer.readExact(3) == std::string("\x05\x01\x00", 3)) peer.writeAndClose(std::string("\x05\x02", 2));
    });
    const auto proxyAt = [](int port) { return "socks5h://127.0.0.1:" + std::to_string(port); };
    struct Row {
        const char* name;
        std::string host;
        std::string port;
        std::string proxy;
        std::chrono::seconds slept;
        std::string notice;
        std::string status;
    };
    // A notice is expected exactly in the rows that wait 60 seconds: the two closed ports and the
    // proxy that reports the target as unreachable. The others must stay silent and not wait. An
    // IPv6 address is put in brackets so that its colons are not mixed up with the one before the
    // port; that row leaves the status empty, which skips the check of its text.
    const Row rows[] = {
        {"closed port", "127.0.0.1", closed, "", std::chrono::seconds(60),
         "No answer from 127.0.0.1:" + closed + "; retrying for up to 60 s in case the system is asleep\n",
         "Cannot connect to the remote system. The port may be closed or the system is unreachable."},
        {"IPv6 address", "::1", closed, "", std::chrono::seconds(60),
         "No answer from [::1]:" + closed + "; retrying for up to 60 s in case the system is asleep\n", ""},
        {"name that does not resolve", "no-such-host.invalid", "664", "", std::chrono::seconds(0), "",
         "Cannot resolve hostname. Verify the hostname or IP address is correct."},
        {"proxy URL without a port", "127.0.0.1", closed, "socks5h", std::chrono::seconds(0), "",
         "Invalid proxy URL format. Expected format: socks5://host:port"},
        {"no proxy at the proxy's port", "127.0.0.1", closed, proxyAt(closedPort()), std::chrono::seconds(0), "",
         "Cannot connect to the proxy. Verify the proxy is running and reachable."},
        {"proxy that does not speak SOCKS5", "127.0.0.1", closed, proxyAt(notSocks.port()),
         std::chrono::seconds(0), "", "SOCKS5 proxy handshake failed. The proxy did not answer as a SOCKS5 proxy."},
        {"proxy that asks for a login", "127.0.0.1", closed, proxyAt(loginAsked.port()), std::chrono::seconds(0),
         "", "SOCKS5 proxy handshake failed. The proxy requires authentication, which is not supported."},
        {"proxy that cannot reach the system", "127.0.0.1", closed, proxyAt(targetRefused.port()),
         std::chrono::seconds(60),
         "No answer from 127.0.0.1:" + closed + "; retrying for up to 60 s in case the system is asleep\n",
         "SOCKS5 proxy handshake failed. The proxy could not connect to the target system."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeClockScope fake;
        ConnectionSettings p = loginFor("secret");
        p.proxy = row.proxy;
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        try {
            connectWithWakeRetries(DiscoveredTarget(row.host, row.port), p);
            // FAIL() would return from the test with both captures still running. ADD_FAILURE()
            // records the problem and goes on, so the captured output is always collected below.
            ADD_FAILURE() << "no exception";
        } catch (const EConnectionFailed& e) {
            if (!row.status.empty()) {
                EXPECT_EQ(e.statusMessage(), row.status);
            }
        }
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), row.notice);
        EXPECT_EQ(out, "") << "standard output may carry a JSON answer";
        EXPECT_EQ(fake.clock.totalSlept(), row.slept);
    }
}

TEST(ClientConnect, BadPortTextAndMissingArguments) {
    // No sign, blank or other text is read past: "+623" or " 623" would
    // reach a port nobody wrote, 0 or 70000 none at all.
    // Nor is a wake-up waited for: no answer can come from such a port.
    for (const char* port : {"66a", "+623", " 623", "623 ", "-623", "0", "70000", "0x26f", ""}) {
        SCOPED_TRACE(port);
        ConnectionArgs args;
        args.host = "127.0.0.1";
        args.port = port;
        CMPIStatus status;
        // Starts as true so that the check proves the call itself cleared it.
        bool retryable = true;
        EXPECT_EQ(wsmanClientConnect(&args, &status, &retryable), nullptr);
        EXPECT_EQ(status.rc, CMPI_RC_INVALID_PORT);
        EXPECT_FALSE(retryable);
        FakeClockScope fake;
        ::testing::internal::CaptureStderr();
        // The same port through the retrying connect: here the bad port arrives as an ECIMError,
        // and an empty port text is refused too and not replaced by a default.
        EXPECT_THROW(connectWithWakeRetries(DiscoveredTarget("127.0.0.1", port), loginFor("secret")), ECIMError);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(fake.clock.totalSlept(), std::chrono::seconds(0));
    }
    CMPIStatus status;
    // The third argument may be left out, and the status is filled in even when there are no
    // arguments to connect with.
    EXPECT_EQ(wsmanClientConnect(nullptr, &status), nullptr);
    EXPECT_EQ(status.rc, CMPI_RC_ERR_INVALID_PARAMETER);
}

TEST(Identify, AnonymousAndWithCredentials) {
    SimulatorProcess simulator;
    ASSERT_GT(simulator.port(), 0);
    IdentifyArgs args;
    args.host = "127.0.0.1";
    args.settings.scheme = "http";
    args.port = simulator.port();
    args.settings.timeout = 5;
    IdentifyInfo anonymous;
    CMPIStatus status;
    ASSERT_EQ(wsmanIdentify(&args, &anonymous, &status), 0) << status.msg.value_or("");
    // Stops the test if the version is absent, because the next line dereferences it.
    ASSERT_TRUE(anonymous.protocolVersion);
    EXPECT_NE(anonymous.protocolVersion->find("wsman"), std::string::npos) << *anonymous.protocolVersion;
    EXPECT_TRUE(anonymous.dashVersion);

    args.settings.user = "admin";
    args.settings.password = platform::Secret("secret");
    // A fresh record, so the vendor compared below was filled in by the call with a login and is
    // not left over from the anonymous one.
    IdentifyInfo withLogin;
    EXPECT_EQ(wsmanIdentify(&args, &withLogin, &status), 0);
    EXPECT_EQ(withLogin.productVendor, anonymous.productVendor);

    args.settings.password = platform::Secret("wrong");
    // The info pointer may be null when only the outcome matters. Unlike the retrying connect, a
    // refused login is reported here by the return value -1 and a status code, not by an
    // exception.
    EXPECT_EQ(wsmanIdentify(&args, nullptr, &status), -1);
    EXPECT_EQ(status.rc, CMPI_RC_EXCHANGE_FAILED);
}

}  // namespace
}  // namespace pelk
