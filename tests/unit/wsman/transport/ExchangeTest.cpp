// Scripted conversations between the transport and a loopback peer: the Digest
// round, reconnection, reply framing, proxies and failures as the client sees them.
#include <gtest/gtest.h>

#include <sstream>

#include "ScriptedServer.h"
#include "wsman/transport/Connection.h"
#include "wsman/transport/TransportLog.h"

namespace pelk {
namespace {

using testing::ScriptedPeer;
using testing::ScriptedServer;
using testing::httpReply;

// Runs the real Connection against a scripted loopback peer and checks both sides: the bytes the
// peer received and the status, body and error left on the client. A typical test gives
// ScriptedServer a script that reads requests and writes replies, makes a client with clientFor,
// installs the transport with attach and then sends. attach must come before the send, and it
// fixes the client nonce so that Digest answers can be calculated in advance. The transport log
// level is shared by the process, so tests that raise it set it back to 0.
const char* const kChallenge =
    "WWW-Authenticate: Basic realm=\"b\"\r\n"
    "WWW-Authenticate: Digest realm=\"r\", nonce=\"n1\", qop=\"auth\", opaque=\"o\"\r\n";

// The user name and password here are also written into the expected Digest hashes below, so
// changing them means changing those too.
WsManClient clientFor(int port)
{
    WsManClient client;
    client.hostName = "127.0.0.1";
    client.port = port;
    client.user = "admin";
    client.password = platform::Secret("pw");
    client.timeout = 5;
    return client;
}

// Installs the transport and replaces its client nonce source with the constant "c", without which
// the response hash would differ on each run. The cast depends on attachConnection installing a
// Connection, and the reference is good only while the client keeps that transport.
Connection& attach(WsManClient& client)
{
    attachConnection(client);
    auto& connection = static_cast<Connection&>(*client.transport);
    connection.setCnonceSourceForTesting([] { return std::string("c"); });
    return connection;
}

// Returns the field's value without its name or line end, or an empty string if the request has no
// such field. The 15 is the length of "Authorization: ", skipped at the front and subtracted again
// from the length.
std::string authorizationOf(const std::string& request)
{
    const auto at = request.find("Authorization: ");
    return at == std::string::npos ? "" : request.substr(at + 15, request.find("\r\n", at) - at - 15);
}

TEST(Exchange, DigestRoundThenNextRequestCarriesNextCount)
{
    ScriptedServer server([](ScriptedPeer& peer, int) {
        std::string request = peer.readHttpRequest();
        peer.write(httpReply(401, "", kChallenge));
        // An empty read means no further request arrived, and it ends the loop. Every request
        // after the first is answered with 200, whatever credentials it carries, so the checks on
        // the recorded requests are what prove the login.
        while (!(request = peer.readHttpRequest()).empty())
            peer.write(httpReply(200, "<ok/>"));
    });
    WsManClient client = clientFor(server.port());
    attach(client);
    client.transport->sendRequest(client, "<a/>");
    EXPECT_EQ(client.responseStatus, 200);
    EXPECT_EQ(client.responseBuffer, "<ok/>");
    client.transport->sendRequest(client, "<b/>");
    EXPECT_EQ(client.responseStatus, 200);

    const auto requests = server.requests();
    // The first send takes two requests, one without credentials and one answering the challenge;
    // the second send takes one, because it carries credentials from the start.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(authorizationOf(requests[0]), "");
    // The 4 added to the position keeps the blank line that ends the head. Content-Length 4 is the
    // size of "<a/>".
    EXPECT_EQ(requests[0].substr(0, requests[0].find("\r\n\r\n") + 4),
              "POST /wsman HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: Openwsman\r\n"
              "Content-Type: application/soap+xml;charset=UTF-8\r\nAccept: */*\r\nContent-Length: 4\r\n\r\n");
    // The response hashes three parts joined by colons: the hash of user, realm and password, then
    // nonce, count, client nonce and qop, then the hash of method and path. The challenge named no
    // algorithm, so MD5 applies and the answer has no algorithm field either.
    EXPECT_EQ(authorizationOf(requests[1]),
              "Digest username=\"admin\", realm=\"r\", nonce=\"n1\", uri=\"/wsman\", cnonce=\"c\", nc=00000001, "
              "qop=auth, response=\"" + hexDigest(DigestAlgorithm::Md5, {hexDigest(DigestAlgorithm::Md5, {"admin:r:pw"}),
              ":n1:00000001:c:auth:", hexDigest(DigestAlgorithm::Md5, {"POST:/wsman"})}) + "\", opaque=\"o\"");
    // The nonce n1 is used again, so its count must rise from 1 to 2; a server may treat a
    // repeated count as a replay.
    EXPECT_NE(authorizationOf(requests[2]).find("nc=00000002"), std::string::npos);
    EXPECT_EQ(server.connections(), 1);
}

// Several challenges in separate header fields, the server's preferred first.
TEST(Exchange, DigestAnswersTheServersFirstSupportedAlgorithm)
{
    ScriptedServer server([](ScriptedPeer& peer, int) {
        peer.readHttpRequest();
        // Each challenge has its own nonce, which shows in the answer which one was chosen. The
        // first names an algorithm the client does not support, so n1 is expected, although MD5
        // with n2 would be possible too.
        peer.write(httpReply(401, "",
                             "WWW-Authenticate: Digest realm=\"r\", qop=\"auth\", algorithm=SHA-512-256, nonce=\"n0\"\r\n"
                             "WWW-Authenticate: Digest realm=\"r\", qop=\"auth\", algorithm=SHA-256, nonce=\"n1\"\r\n"
                             "WWW-Authenticate: Digest realm=\"r\", qop=\"auth\", algorithm=MD5, nonce=\"n2\"\r\n"));
        if (!peer.readHttpRequest().empty())
            peer.write(httpReply(200, "<ok/>"));
    });
    WsManClient client = clientFor(server.port());
    attach(client);
    client.transport->sendRequest(client, "<a/>");
    EXPECT_EQ(client.responseStatus, 200);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    const auto sha256 = [](std::initializer_list<std::string_view> pieces) {
        return hexDigest(DigestAlgorithm::Sha256, pieces);
    };
    // This answer names its algorithm, as the challenge did, and has no opaque field, because the
    // challenge carried none.
    EXPECT_EQ(authorizationOf(requests[1]),
              "Digest username=\"admin\", realm=\"r\", nonce=\"n1\", uri=\"/wsman\", cnonce=\"c\", nc=00000001, "
              "qop=auth, response=\"" +
                  sha256({sha256({"admin:r:pw"}), ":n1:00000001:c:auth:", sha256({"POST:/wsman"})}) +
                  "\", algorithm=SHA-256");
}

TEST(Exchange, UnanswerableOrRepeatedUnauthorizedIsReportedAs401)
{
    struct Row { const char* name; std::string headers; int expectedRequests; };
    // Two requests mean the challenge was answered once and the second 401 was accepted as final.
    // One request means there was no challenge the client could answer, so repeating the request
    // would be pointless.
    const Row rows[] = {
        {"server keeps answering 401", kChallenge, 2},
        {"only auth-int offered", "WWW-Authenticate: Digest realm=\"r\", nonce=\"n\", qop=\"auth-int\"\r\n", 1},
        {"no Digest challenge", "WWW-Authenticate: Basic realm=\"r\"\r\n", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedServer server([&](ScriptedPeer& peer, int) {
            while (!peer.readHttpRequest().empty())
                peer.write(httpReply(401, "denied", row.headers));
        });
        WsManClient client = clientFor(server.port());
        attach(client);
        client.transport->sendRequest(client, "<a/>");
        EXPECT_EQ(client.responseStatus, 401);
        // A final 401 is not a transport error: the status and the body reach the caller and
        // lastError stays clear.
        EXPECT_EQ(client.lastError, kErrorNone);
        EXPECT_EQ(client.responseBuffer, "denied");
        EXPECT_EQ(static_cast<int>(server.requests().size()), row.expectedRequests);
    }
}

TEST(Exchange, IdleConnectionClosedByThePeerIsReplacedBeforeTheRequestIsWritten)
{
    // Each connection serves one request and is then closed without notice.
    ScriptedServer server([](ScriptedPeer& peer, int index) {
        if (!peer.readHttpRequest().empty())
            peer.writeAndClose(httpReply(200, "reply " + std::to_string(index)));
    });
    WsManClient client = clientFor(server.port());
    attach(client);
    // The level is raised before the first send but capturing starts after it, so the captured log
    // holds only the second exchange.
    setTransportLogLevel(1);
    client.transport->sendRequest(client, "<a/>");
    ::testing::internal::CaptureStderr();
    client.transport->sendRequest(client, "<b/>");
    const std::string log = ::testing::internal::GetCapturedStderr();
    setTransportLogLevel(0);
    EXPECT_EQ(client.responseStatus, 200);
    // The peer numbers its connections from 0, so "reply 1" proves that the second request
    // travelled over a new connection.
    EXPECT_EQ(client.responseBuffer, "reply 1");
    EXPECT_NE(log.find("[HTTP] idle connection closed by the peer"), std::string::npos) << log;
    EXPECT_NE(log.find("[HTTP] _try_reconnect: OK"), std::string::npos) << log;
    // The closed connection must be noticed before writing and replaced within the first attempt;
    // a second attempt would mean the request had already failed once.
    EXPECT_EQ(log.find("[HTTP] attempt 2/5"), std::string::npos) << log;
    EXPECT_EQ(server.requests().size(), 2u);
}

// Once written, a request may have been acted on: a reply lost or cut after
// that is reported, and the request is not written again.
TEST(Exchange, ReplyLostAfterTheRequestWasWrittenIsReportedWithoutSendingAgain)
{
    // The body is 215 bytes long: 7 for the opening tag, 200 of filler and 8 for the closing tag.
    // Cutting 50 bytes off the end therefore still breaks inside the body, with 165 bytes
    // delivered.
    const std::string whole = httpReply(200, "<reply>" + std::string(200, 'x') + "</reply>");
    struct Row { const char* name; std::string sent; };
    const Row rows[] = {
        {"closed without a reply", ""},
        {"cut in the head", whole.substr(0, 20)},
        {"cut in the body", whole.substr(0, whole.size() - 50)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedServer server([&](ScriptedPeer& peer, int) {
            if (!peer.readHttpRequest().empty())
                peer.writeAndClose(row.sent);
        });
        WsManClient client = clientFor(server.port());
        attach(client);
        client.transport->sendRequest(client, "<a/>");
        EXPECT_EQ(client.lastError, kErrorTimeout);
        EXPECT_EQ(client.errorText, "Read failed (timeout or connection lost)");
        // The status stays 0 even when the head arrived whole and only the body was cut, so a
        // caller cannot take a partial reply for a success.
        EXPECT_EQ(client.responseStatus, 0);
        // One request on one connection shows that nothing was sent again; a repeat could carry
        // out the same action twice on the managed system.
        EXPECT_EQ(server.requests().size(), 1u);
        EXPECT_EQ(server.connections(), 1);
    }
}

// Sends one request to a peer that answers it with `reply`, then hands the
// client to `check`.
template <class Check>
void exchangeOnce(const std::string& reply, Check check)
{
    ScriptedServer server([&](ScriptedPeer& peer, int) {
        if (!peer.readHttpRequest().empty())
            peer.write(reply);
    });
    WsManClient client = clientFor(server.port());
    attach(client);
    client.transport->sendRequest(client, "<a/>");
    // Runs while the server object still exists, so the check sees the client just as the exchange
    // left it.
    check(client);
}

TEST(Exchange, ReplyFraming)
{
    struct Row { const char* name; std::string reply; std::string body; };
    // The chunked row joins chunks of 3 and 2 bytes into "abcde", and its status 500 is still no
    // transport error. The row with a zero byte passes the length 5 explicitly, since a plain
    // literal would stop at the zero before the reply was even built.
    const Row rows[] = {
        {"close-delimited body is read to the end",
         "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n<whole/>", "<whole/>"},
        {"chunked body", "HTTP/1.1 500 E\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n", "abcde"},
        {"body ends at its first zero byte", httpReply(200, std::string("ab\0cd", 5)), "ab"},
        {"no body", "HTTP/1.1 204 No Content\r\n\r\n", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        exchangeOnce(row.reply, [&](const WsManClient& client) {
            EXPECT_EQ(client.lastError, kErrorNone);
            EXPECT_EQ(client.responseBuffer, row.body);
        });
    }
}

TEST(Exchange, OversizedHeaderIsAReadFailure)
{
    ScriptedServer server([](ScriptedPeer& peer, int) {
        if (!peer.readHttpRequest().empty())
            peer.write("HTTP/1.1 200 OK\r\nX-Big: " + std::string(9000, 'x') + "\r\nContent-Length: 0\r\n\r\n");
    });
    WsManClient client = clientFor(server.port());
    attach(client);
    client.transport->sendRequest(client, "<a/>");
    EXPECT_EQ(client.lastError, kErrorTimeout);
    EXPECT_EQ(client.errorText, "Read failed (timeout or connection lost)");
}

// Over-long lines in a chunked reply (a trailer field, a chunk extension) are
// refused as unreadable, never by an exception out of the parser, and never
// held in memory whole.
TEST(Exchange, OverlongChunkedLinesAreAReadFailure)
{
    // A complete first chunk comes before the over-long line, so the failure strikes after part of
    // the body has been read. The rows then continue either with the last chunk and its trailer or
    // with a second chunk that has an extension.
    const std::string head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nTrailer: X-T\r\n\r\n3\r\nabc\r\n";
    const struct {
        const char* name;
        std::string reply;
    } rows[] = {
        {.name = "trailer field of 65,535 bytes", .reply = head + "0\r\nX-T: " + std::string(65535, 't') + "\r\n\r\n"},
        {.name = "trailer field of 1 MiB", .reply = head + "0\r\nX-T: " + std::string(1 << 20, 't') + "\r\n\r\n"},
        {.name = "chunk extension of 1 MiB", .reply = head + "2;e=" + std::string(1 << 20, 'e') + "\r\nde\r\n0\r\n\r\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        exchangeOnce(row.reply, [](const WsManClient& client) {
            // Only the presence of an error is required here, not a particular code; the text is
            // the part that is fixed.
            EXPECT_NE(client.lastError, kErrorNone);
            EXPECT_EQ(client.errorText, "Read failed (timeout or connection lost)");
        });
    }
}

// Chunk sizes are written in hexadecimal: 8 MiB plus one byte, 8388609, becomes "800001".
std::string hexText(std::size_t value)
{
    std::ostringstream text;
    text << std::hex << value;
    return text.str();
}

TEST(Exchange, OversizedBodyIsReportedAsTooLargeWithoutAskingAgain)
{
    // One byte over the limit, so the test would notice if the boundary moved upwards.
    const std::string big(8 * 1024 * 1024 + 1, 'x');
    // The same body is sent with a known length and as one chunk, because the size is announced in
    // a different place in each and both must end in the same error.
    const std::string replies[] = {
        httpReply(200, big),
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + hexText(big.size()) +
            "\r\n" + big + "\r\n0\r\n\r\n",
    };
    for (const std::string& reply : replies) {
        // Only the head goes into the trace; the whole reply would put 8 MiB into a failure
        // message.
        SCOPED_TRACE(reply.substr(0, reply.find("\r\n\r\n")));
        ScriptedServer server([&](ScriptedPeer& peer, int) {
            if (!peer.readHttpRequest().empty())
                peer.write(reply);
        });
        WsManClient client = clientFor(server.port());
        attach(client);
        client.transport->sendRequest(client, "<a/>");
        EXPECT_EQ(client.lastError, kErrorRead);
        EXPECT_EQ(client.errorText, "Reply too large (over 8 MiB)");
        // The peer sent 200, but the client must not show a success status for a body it gave up
        // on.
        EXPECT_EQ(client.responseStatus, 0);
        EXPECT_EQ(server.connections(), 1);
    }
}

TEST(Exchange, VerboseDumpMasksCredentials)
{
    ScriptedServer server([](ScriptedPeer& peer, int) {
        peer.readHttpRequest();
        peer.write(httpReply(401, "", kChallenge));
        if (!peer.readHttpRequest().empty())
            peer.write(httpReply(200, "<ok/>"));
    });
    WsManClient client = clientFor(server.port());
    attach(client);
    // At this level the conversation itself is printed to standard output. Standard error is
    // captured too, only to keep it out of the test's own output.
    setTransportLogLevel(2);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    client.transport->sendRequest(client, "<a/>");
    const std::string dump = ::testing::internal::GetCapturedStdout();
    ::testing::internal::GetCapturedStderr();
    setTransportLogLevel(0);
    EXPECT_NE(dump.find("Authorization: Digest ********\r\n"), std::string::npos) << dump;
    // The lower-case "response=" is the Digest field with the hash, so it must be missing even
    // though "Response:" appears as a heading of the dump.
    EXPECT_EQ(dump.find("response="), std::string::npos);
    EXPECT_NE(dump.find("Response:\nHTTP/1.1 200 X"), std::string::npos);
}

TEST(Exchange, ConnectFailuresAsTheClientSeesThem)
{
    // Its script returns at once, so a connection is accepted but never answered. The last row
    // uses it as a proxy; the other proxy rows use its port as the target and must fail before
    // reaching it.
    ScriptedServer closed([](ScriptedPeer&, int) {});
    const int closedPort = closed.port();
    struct Row { const char* name; std::string proxy; int port; int code; const char* text; };
    // The codes separate a proxy URL of the wrong form, a proxy port that is not a number and a
    // connection that fails. Port 1 is taken as one where nothing listens.
    const Row rows[] = {
        {"refused port", "", 1, kErrorConnect,
         "Cannot connect to the remote system. The port may be closed or the system is unreachable."},
        {"proxy URL without port", "socks5h://127.0.0.1", closedPort, kErrorUnsupportedProtocol,
         "Invalid proxy URL format. Expected format: socks5://host:port"},
        {"proxy URL of another scheme", "http://127.0.0.1:3128", closedPort, kErrorUnsupportedProtocol,
         "Invalid proxy URL format. Expected format: socks5://host:port"},
        {"proxy port not a number", "socks5://127.0.0.1:x", closedPort, kErrorResolveProxy,
         "Invalid proxy port or URL. Verify proxy configuration (-x flag)."},
        {"proxy not listening", "socks5://127.0.0.1:1", closedPort, kErrorConnect,
         "Cannot connect to the proxy. Verify the proxy is running and reachable."},
        {"proxy that closes at once", "socks5://127.0.0.1:" + std::to_string(closedPort), closedPort, kErrorConnect,
         "SOCKS5 proxy handshake failed. The proxy did not answer as a SOCKS5 proxy."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WsManClient client = clientFor(row.port);
        client.proxy = row.proxy;
        attach(client);
        client.transport->sendRequest(client, "<a/>");
        EXPECT_EQ(client.lastError, row.code);
        EXPECT_EQ(client.errorText, row.text);
        // A failed attempt must not leave a half-open connection behind that a later send would
        // take for a usable one.
        EXPECT_FALSE(static_cast<Connection&>(*client.transport).isConnected());
    }
}

// A proxy that answers the CONNECT with `reply` and then speaks HTTP itself.
ScriptedServer::Script socksProxy(std::vector<std::uint8_t> reply, std::vector<std::uint8_t>* seenRequest)
{
    // The reply is captured by value because the script runs after this function has returned.
    // seenRequest is only a pointer, so its vector must outlive the server.
    return [reply, seenRequest](ScriptedPeer& peer, int) {
        // The greeting offers version 5 with one method, no authentication. The length is given
        // explicitly because the text holds a zero byte that would otherwise end it.
        if (peer.readExact(3) != std::string("\x05\x01\x00", 3))
            return;
        peer.write(std::string("\x05\x00", 2));
        // Five bytes reach up to the length of the host name: version, command, reserved byte,
        // address type and length. What remains is the name and two port bytes, so a name of 15
        // characters leaves 17 to read.
        const std::string head = peer.readExact(5);
        const std::string rest = peer.readExact(static_cast<unsigned char>(head[4]) + 2);
        const std::string all = head + rest;
        // Stored before the reply is written, so a client that has read the reply can rely on the
        // vector being filled.
        seenRequest->assign(all.begin(), all.end());
        peer.write(std::string(reply.begin(), reply.end()));
        // The second byte is the result code, and 0 means connected. Only then does the proxy go
        // on to play the target and answer an HTTP request.
        if (reply[1] == 0 && !peer.readHttpRequest().empty())
            peer.write(httpReply(200, "<through/>"));
    };
}

TEST(Exchange, Socks5RepliesOfEveryAddressTypeAndRefusal)
{
    const std::string handshakeFailed =
        "SOCKS5 proxy handshake failed. The proxy could not connect to the target system.";
    // A refusal by the proxy's rules is an answer (no wake-up wait helps);
    // the cloud relay's is told as the relay's.
    struct Row {
        const char* name;
        std::vector<std::uint8_t> reply;
        // Whether the tunnel is set up; if so, only the body and a clear error are checked, and
        // the fields below are not used.
        bool reached;
        bool relay = false;
        bool refused = false;
        std::string text = {};
        // The relay itself failed: said at once, as the relay's.
        bool unanswered = false;
    };
    // The bound address has a different size for each type: 4 bytes for IPv4, a length byte plus
    // the name for a domain, 16 bytes for IPv6. The client has to consume exactly that much, or
    // the rest would be read as the start of the HTTP reply. The refusal rows repeat the codes 1
    // and 2 with and without the relay flag, which changes the text and, for code 1, also sets
    // unanswered.
    const Row rows[] = {
        {"IPv4 bound address", {5, 0, 0, 1, 127, 0, 0, 1, 0, 80}, true},
        {"domain bound address", {5, 0, 0, 3, 4, 'h', 'o', 's', 't', 0, 80}, true},
        {"IPv6 bound address", {5, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 80}, true},
        {"target refused its connection", {5, 5, 0, 1, 0, 0, 0, 0, 0, 0}, false, false, false, handshakeFailed},
        {"the relay could not reach the target", {5, 4, 0, 1, 0, 0, 0, 0, 0, 0}, false, true, false,
         handshakeFailed},
        {"not allowed by the proxy", {5, 2, 0, 1, 0, 0, 0, 0, 0, 0}, false, false, true, handshakeFailed},
        {"not allowed by the relay", {5, 2, 0, 1, 0, 0, 0, 0, 0, 0}, false, true, true,
         "the cloud relay refused the connection to managed.example:664"},
        {"general failure of a proxy", {5, 1, 0, 1, 0, 0, 0, 0, 0, 0}, false, false, false, handshakeFailed},
        {"the relay could not reach its relay server", {5, 1, 0, 1, 0, 0, 0, 0, 0, 0}, false, true, false,
         "the cloud relay got no answer from its relay server", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Declared before the proxy, so it still exists when the script writes through the
        // pointer.
        std::vector<std::uint8_t> seen;
        ScriptedServer proxy(socksProxy(row.reply, &seen));
        WsManClient client = clientFor(664);
        client.hostName = "managed.example";
        // With socks5h the proxy resolves the host name, so the name itself is expected in the
        // request and the client needs no address for it.
        client.proxy = "socks5h://127.0.0.1:" + std::to_string(proxy.port());
        client.proxyIsCloudRelay = row.relay;
        attach(client);
        client.transport->sendRequest(client, "<a/>");
        const std::string name = "managed.example";
        // Version 5, command 1 for connect, a reserved 0, address type 3 for a name, and then the
        // name's length, 15.
        std::vector<std::uint8_t> expected{5, 1, 0, 3, static_cast<std::uint8_t>(name.size())};
        expected.insert(expected.end(), name.begin(), name.end());
        // Port 664 with its high byte first: 2 times 256 plus 152.
        expected.insert(expected.end(), {0x02, 0x98});
        EXPECT_EQ(seen, expected);
        if (row.reached) {
            EXPECT_EQ(client.responseBuffer, "<through/>");
            EXPECT_EQ(client.lastError, kErrorNone);
        } else {
            EXPECT_EQ(client.lastError, kErrorConnect);
            EXPECT_EQ(client.errorText, row.text);
            EXPECT_EQ(client.proxyRefused, row.refused);
            EXPECT_EQ(client.proxyUnanswered, row.unanswered);
            // No refusal may count as an accepted connection, although the client did connect to
            // the proxy itself.
            EXPECT_FALSE(client.connectionAccepted);
        }
    }
}

TEST(Exchange, SilentTlsPeerGivesHandshakeTimeout)
{
    ScriptedServer silent([](ScriptedPeer&, int) {}, false);
    WsManClient client = clientFor(silent.port());
    // Written in capitals on purpose: the expected handshake error can appear only if the scheme
    // is matched without regard to case and TLS is started.
    client.scheme = "HTTPS";
    client.timeout = 1;
    attach(client);
    const auto start = std::chrono::steady_clock::now();
    client.transport->sendRequest(client, "<a/>");
    EXPECT_EQ(client.lastError, kErrorTimeout);
    EXPECT_EQ(client.errorText, "TLS handshake timeout");
    // The limit is one second; the bound only tells a handshake that waits
    // on from one that ended late on a machine busy with other work.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

TEST(Exchange, StoreCertificateWithoutStoreLayerIsReported)
{
    // The peer does nothing, so the expected error has to come from the client's own certificate
    // lookup and not from an answer.
    ScriptedServer server([](ScriptedPeer&, int) {});
    WsManClient client = clientFor(server.port());
    client.scheme = "https";
    // Asks for a client certificate from the system store. The connection must report that none
    // was found instead of going on without one.
    client.certStoreAuth = true;
    attach(client);
    client.transport->sendRequest(client, "<a/>");
    EXPECT_EQ(client.lastError, kErrorClientCertificate);
    EXPECT_EQ(client.errorText, "Certificate not found in Windows Store");
}

}  // namespace
}  // namespace pelk
