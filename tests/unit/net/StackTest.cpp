// The stack's layers against loopback servers of the test's own: the SOCKS5
// client and its deadline, TLS verification with the shared client and server
// contexts, and HTTP CONNECT over TLS.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include "net/HttpConnect.h"
#include "net/IoDeadline.h"
#include "net/Socks5Client.h"
#include "net/Socks5Wire.h"
#include "net/TcpConnect.h"
#include "net/TlsContext.h"
#include "net/TlsSession.h"
#include "tests/unit/platform/LoopbackPeers.h"

namespace pelk::net {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using asio::use_awaitable;
using namespace std::chrono_literals;

using Bytes = std::vector<std::uint8_t>;

// One connection served by `serve` on its own thread and I/O loop, as a peer would.
class LoopbackServer {
public:
    // `serve` is called once with the acceptor and returns the coroutine to run. Port 0 lets the
    // system choose a free port, and the acceptor listens from its construction, so a client may
    // connect before the thread has started.
    template <class Serve>
    explicit LoopbackServer(Serve serve) : acceptor_(io_, tcp::endpoint(asio::ip::address_v4::loopback(), 0))
    {
        // Queued before the thread starts, because run() returns at once when it finds no work.
        // The callable is gone once the constructor ends, so the coroutine must not use its
        // captures; the callers here pass a plain lambda that hands references and copies on to a
        // coroutine function.
        asio::co_spawn(io_, serve(acceptor_), asio::detached);
        thread_ = std::thread([this] { io_.run(); });
    }
    // Waits for the connection's end (the client side has closed by then); a
    // connection that never came is not waited for.
    ~LoopbackServer()
    {
        // The close is posted because the loop's thread may be using the acceptor. It aborts an
        // accept that is still waiting, which ends the coroutine and lets run() return; without it
        // the join would wait forever for a client that never came.
        asio::post(io_, [this] { acceptor_.close(); });
        // After the join the test may read what the coroutine wrote through its references, with
        // no further locking.
        thread_.join();
    }
    // Asks the acceptor for its address, since the port is known only after binding.
    Endpoints endpoints() const { return {acceptor_.local_endpoint()}; }

private:
    // Declared ahead of the acceptor, which is built on it and has to be destroyed before it.
    asio::io_context io_;
    tcp::acceptor acceptor_;
    std::thread thread_;
};

// The proxy end: reads the greeting and a CONNECT request of `requestSize`
// bytes, then answers `code` (or nothing, until the client gives up).
asio::awaitable<void> serveSocks5(tcp::acceptor& acceptor, std::optional<Socks5ReplyCode> code,
                                  std::size_t requestSize, Bytes& request)
{
    // I/O errors land here instead of being thrown, so a client that hangs up does not cut the
    // function short. They are not looked at: the test judges the client's result and the request
    // bytes.
    boost::system::error_code ec;
    tcp::socket socket = co_await acceptor.async_accept(use_awaitable);
    // Three bytes are the version, a method count of one and that method.
    std::array<std::uint8_t, 3> greeting{};
    co_await asio::async_read(socket, asio::buffer(greeting), asio::redirect_error(use_awaitable, ec));
    const std::array<std::uint8_t, 2> choice{5, 0};
    co_await asio::async_write(socket, asio::buffer(choice), asio::redirect_error(use_awaitable, ec));
    // async_read fills the whole buffer, so the size set here decides how many bytes it waits for.
    request.resize(requestSize);
    co_await asio::async_read(socket, asio::buffer(request), asio::redirect_error(use_awaitable, ec));
    if (code) {
        const Bytes reply = buildSocks5Reply(*code, "dash.local", 664);
        co_await asio::async_write(socket, asio::buffer(reply), asio::redirect_error(use_awaitable, ec));
    }
    // Holds the connection open until the client sends something or closes. Returning at once
    // would close the socket, and the silent proxy would look like one that hung up instead of
    // running into the client's deadline.
    char byte = 0;
    co_await socket.async_read_some(asio::buffer(&byte, 1), asio::redirect_error(use_awaitable, ec));
}

TEST(NetStack, Socks5ClientGetsItsTunnelOrTheProxysRefusalWithinItsDeadline)
{
    struct Row {
        const char* name;
        std::optional<Socks5ReplyCode> answer;
        Socks5Outcome outcome;
        std::uint8_t code;
    };
    const Row rows[] = {
        {"granted", kSocksSucceeded, Socks5Outcome::Connected, 0},
        {"refused", kSocksConnectionRefused, Socks5Outcome::Refused, kSocksConnectionRefused},
        {"silent proxy", std::nullopt, Socks5Outcome::Failed, 0},
    };
    // For dash.local this is 4 + 1 + 10 + 2 = 17 bytes, and its size also tells the proxy how much
    // to read.
    const Bytes expected = *buildSocks5ConnectRequest("dash.local", 664);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Lives outside the server's block because the server's thread writes to it. Leaving the
        // block joins that thread, so the comparison below reads a finished request.
        Bytes request;
        asio::io_context io;
        TcpStream tcp(io);
        Socks5Result result{};
        std::chrono::steady_clock::duration took{};
        {
            LoopbackServer proxy([&](tcp::acceptor& acceptor) {
                return serveSocks5(acceptor, row.answer, expected.size(), request);
            });
            ASSERT_FALSE(runToEnd(io, connectTcp(tcp, proxy.endpoints(), 5s)));
            const auto start = std::chrono::steady_clock::now();
            // One second is the deadline that the silent proxy runs into. The check on `took`
            // allows five, which leaves room for a slow machine and still catches a client that
            // hangs.
            result = runToEnd(io, socks5Connect(tcp, "dash.local", 664, 1s));
            took = std::chrono::steady_clock::now() - start;
            // Must come before the block ends: the proxy is waiting for a byte or the end of the
            // connection, and its destructor waits for the proxy.
            tcp.close();
        }
        EXPECT_EQ(request, expected);
        EXPECT_EQ(result.outcome, row.outcome);
        EXPECT_EQ(result.code, row.code);
        EXPECT_LT(took, 5s);
    }
}

// A proxy that reads the greeting, answers `choice`, and when that accepts,
// reads the request and answers `reply` as it is; then it closes.
asio::awaitable<void> serveScriptedSocks5(tcp::acceptor& acceptor, Bytes choice, std::size_t requestSize,
                                          Bytes reply)
{
    // Errors are collected but not examined, as a client may leave at the step under test.
    // `choice` and `reply` are taken by value, so the coroutine owns its script.
    boost::system::error_code ec;
    tcp::socket socket = co_await acceptor.async_accept(use_awaitable);
    std::array<std::uint8_t, 3> greeting{};
    co_await asio::async_read(socket, asio::buffer(greeting), asio::redirect_error(use_awaitable, ec));
    co_await asio::async_write(socket, asio::buffer(choice), asio::redirect_error(use_awaitable, ec));
    // Returning closes the socket. The single byte {5} ends here too, and so the client meets the
    // end of the stream in the middle of the greeting's answer.
    if (choice != Bytes{5, 0})
        co_return;
    Bytes request(requestSize);
    co_await asio::async_read(socket, asio::buffer(request), asio::redirect_error(use_awaitable, ec));
    // The socket closes right after this write, which is what turns a shortened reply into a read
    // error at the client rather than a wait for its deadline.
    co_await asio::async_write(socket, asio::buffer(reply), asio::redirect_error(use_awaitable, ec));
}

TEST(NetStack, Socks5ClientTellsWhichStepOfTheExchangeFailed)
{
    // `step` is where the exchange should stop, None for a tunnel. `code` is the byte the client
    // reports with it: the method, the reply code or the address type. `ioError` separates a
    // connection that broke off from an answer that arrived and was rejected.
    struct Row {
        const char* name;
        Bytes choice;
        Bytes reply{};
        Socks5Step step;
        std::uint8_t code = 0;
        bool ioError = false;
    };
    // The rows follow the order of the client's reads: greeting, header, version, reply code,
    // address type, length, address, port. A name of length 0 is valid and is followed directly by
    // the port.
    const Row rows[] = {
        {.name = "empty domain bound address", .choice = {5, 0}, .reply = {5, 0, 0, 3, 0, 0, 80},
         .step = Socks5Step::None},
        {.name = "reserved byte not checked", .choice = {5, 0}, .reply = {5, 0, 7, 1, 127, 0, 0, 1, 0, 80},
         .step = Socks5Step::None},
        {.name = "no acceptable method", .choice = {5, 0xff}, .step = Socks5Step::GreetingRefused, .code = 0xff},
        {.name = "login asked for", .choice = {5, 2}, .step = Socks5Step::GreetingRefused, .code = 2},
        {.name = "version 4 greeting answer", .choice = {4, 0}, .step = Socks5Step::GreetingRefused},
        {.name = "greeting cut short", .choice = {5}, .step = Socks5Step::ReadGreeting, .ioError = true},
        {.name = "header cut short", .choice = {5, 0}, .reply = {5, 0}, .step = Socks5Step::ReadReplyHeader,
         .ioError = true},
        {.name = "version 4 reply", .choice = {5, 0}, .reply = {4, 0, 0, 1, 0, 0, 0, 0, 0, 0},
         .step = Socks5Step::ReplyVersion},
        {.name = "connection refused", .choice = {5, 0}, .reply = {5, 5, 0, 1, 0, 0, 0, 0, 0, 0},
         .step = Socks5Step::ReplyCode, .code = 5},
        {.name = "address type 2", .choice = {5, 0}, .reply = {5, 0, 0, 2, 0, 0, 0, 0},
         .step = Socks5Step::AddressType, .code = 2},
        {.name = "no domain length", .choice = {5, 0}, .reply = {5, 0, 0, 3}, .step = Socks5Step::ReadDomainLength,
         .ioError = true},
        {.name = "IPv6 address cut short", .choice = {5, 0}, .reply = {5, 0, 0, 4, 0, 0, 0, 0},
         .step = Socks5Step::ReadAddress, .ioError = true},
        {.name = "port cut short", .choice = {5, 0}, .reply = {5, 0, 0, 1, 127, 0, 0, 1, 0},
         .step = Socks5Step::ReadPort, .ioError = true},
    };
    // Has to match what the client sends. With a larger count the proxy would wait for bytes that
    // never come; with a smaller one it would close over unread data, which can reset the
    // connection and lose the reply.
    const std::size_t requestSize = buildSocks5ConnectRequest("dash.local", 2022)->size();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        asio::io_context io;
        TcpStream tcp(io);
        Socks5Result result{};
        {
            LoopbackServer proxy([&](tcp::acceptor& acceptor) {
                return serveScriptedSocks5(acceptor, row.choice, requestSize, row.reply);
            });
            ASSERT_FALSE(runToEnd(io, connectTcp(tcp, proxy.endpoints(), 5s)));
            result = runToEnd(io, socks5Connect(tcp, "dash.local", 2022, 5s));
            tcp.close();
        }
        EXPECT_EQ(result.step, row.step);
        // The outcome follows from the step: None is a tunnel, ReplyCode is the proxy's own
        // refusal, and the other steps in the table are failures.
        EXPECT_EQ(result.outcome, row.step == Socks5Step::None        ? Socks5Outcome::Connected
                                  : row.step == Socks5Step::ReplyCode ? Socks5Outcome::Refused
                                                                      : Socks5Outcome::Failed);
        EXPECT_EQ(result.code, row.code);
        EXPECT_EQ(static_cast<bool>(result.error), row.ioError) << result.error.message();
    }
    // This stream has no connection, so an attempt to write would give an I/O step instead of
    // HostTooLong.
    asio::io_context io;
    TcpStream unconnected(io);
    const Socks5Result tooLong = runToEnd(io, socks5Connect(unconnected, std::string(256, 'a'), 2022, 5s));
    EXPECT_EQ(tooLong.step, Socks5Step::HostTooLong) << "refused before anything is written";
    EXPECT_EQ(tooLong.outcome, Socks5Outcome::HostNotSendable);
}

// `ca` signs `server`. `otherCa` signs nothing here and serves as a trusted root that does not
// fit.
struct Certificates {
    platformtest::CertificateFiles ca, server, otherCa;
};

// Made on the first call and kept for the whole run, so the tests share one set and may hold
// pointers into it. The first call has to come from a NetTls test body, after SetUp has found
// openssl.
const Certificates& certificates()
{
    static const Certificates files = [] {
        const auto folder = platformtest::makeTempFolder("net-stack");
        Certificates made;
        made.ca = platformtest::makeCa(folder, "stack-ca");
        made.otherCa = platformtest::makeCa(folder, "other-ca");
        // Both names are in the certificate because the tests check it once as a host name and
        // once as an address.
        made.server = platformtest::makeCertificate(folder, "stack-server", made.ca,
                                                    {.extensions = "subjectAltName=DNS:dash.local,IP:127.0.0.1"});
        return made;
    }();
    return files;
}

// The TLS server end: a server context built like the client's, a handshake,
// and (when asked) the answer to one CONNECT request with bytes behind it.
asio::awaitable<void> serveTls(tcp::acceptor& acceptor, TlsContext& context, bool answerConnect, std::string& head)
{
    // `context` and `head` belong to the test and must outlive the server object, whose thread
    // uses them. A client that refuses the certificate makes the handshake fail here as well, and
    // the function then just ends.
    boost::system::error_code ec;
    TlsStream stream(co_await acceptor.async_accept(use_awaitable), context);
    co_await stream.async_handshake(asio::ssl::stream_base::server, asio::redirect_error(use_awaitable, ec));
    if (ec || !answerConnect)
        co_return;
    // May take in more than the blank line if more has arrived. The test compares all of `head`,
    // so bytes sent after the request's end could show up there.
    co_await asio::async_read_until(stream, asio::dynamic_buffer(head), "\r\n\r\n",
                                    asio::redirect_error(use_awaitable, ec));
    // The word after the blank line is already tunnel data. It is sent in one write with the head,
    // so the client may receive both in a single read and must hand the rest on.
    const std::string answer = "HTTP/1.1 200 Connection established\r\nVia: test\r\n\r\nearly";
    co_await asio::async_write(stream, asio::buffer(answer), asio::redirect_error(use_awaitable, ec));
    char byte = 0;
    co_await stream.async_read_some(asio::buffer(&byte, 1), asio::redirect_error(use_awaitable, ec));
}

std::unique_ptr<TlsContext> serverContext()
{
    // A certificate that fails to load is recorded as a test failure, but the context is returned
    // all the same. The caller owns it and keeps it until the server's thread has been joined.
    auto context = makeTlsContext(TlsRole::Server, false);
    EXPECT_EQ(useCertificateFiles(*context, certificates().server.certificate, certificates().server.key),
              CertificateLoad::Loaded);
    return context;
}

// The certificates are made with the openssl program. A skip in SetUp keeps the test body from
// running, so certificates() is not reached without it.
class NetTls : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!platformtest::haveProgram("openssl"))
            GTEST_SKIP() << "openssl is not installed";
    }
};

TEST_F(NetTls, ClientVerifiesTheServerAgainstWhatItTrustsAndTheNameItExpects)
{
    struct Row {
        const char* name;
        const std::filesystem::path* trusted;  // none: verification skipped
        const char* peerName;                  // none: no name check
        bool legacyPeers;
        const char* failure;                   // none: the handshake succeeds
    };
    // The server's certificate is the same in each row; what changes is the client's trust and
    // expected name. A bracketed address must match like the bare one. With verification skipped,
    // even an unrelated name and no trusted CA let the handshake through.
    const Row rows[] = {
        {"trusted CA, address named", &certificates().ca.certificate, "127.0.0.1", true, nullptr},
        {"trusted CA, host name named", &certificates().ca.certificate, "dash.local", false, nullptr},
        {"trusted CA, bracketed address", &certificates().ca.certificate, "[127.0.0.1]", false, nullptr},
        {"trusted CA, another name", &certificates().ca.certificate, "other.example", true, "hostname mismatch"},
        {"another CA", &certificates().otherCa.certificate, "127.0.0.1", true, "certificate verify failed"},
        {"verification skipped", nullptr, "other.example", true, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Both contexts are declared ahead of the stream and the server that use them, and so are
        // destroyed after them.
        auto server = serverContext();
        auto client = makeTlsContext(TlsRole::Client, row.legacyPeers);
        if (row.trusted) {
            ASSERT_TRUE(trustFile(*client, row.trusted->string()));
            requirePeerCertificate(*client);
        } else {
            skipPeerVerification(*client);
        }
        asio::io_context io;
        TlsStream stream(io, *client);
        std::string head;
        boost::system::error_code ec;
        std::string reason;
        {
            LoopbackServer peer([&](tcp::acceptor& acceptor) { return serveTls(acceptor, *server, false, head); });
            // Set before the handshake, because that is when the certificate is checked.
            checkPeerName(stream, row.peerName);
            ASSERT_FALSE(runToEnd(io, connectTcp(stream.next_layer(), peer.endpoints(), 5s)));
            ec = runToEnd(io, handshakeTls(stream, 5s));
            reason = ec ? tlsFailureReason(stream, ec) : "";
            // Closes the socket without a TLS shutdown. A server still busy with its handshake
            // sees the connection end, so the block can be left.
            stream.next_layer().close();
        }
        if (row.failure == nullptr) {
            EXPECT_FALSE(ec) << reason;
        } else {
            EXPECT_TRUE(ec);
            EXPECT_NE(reason.find(row.failure), std::string::npos) << reason;
            EXPECT_TRUE(tlsRefusalText(ec)) << "a refused certificate is TLS's own verdict";
        }
    }
}

TEST_F(NetTls, MissingFilesAreToldApartFromAKeyThatDoesNotFit)
{
    const auto& files = certificates();
    // One context goes through all the attempts, and the last one must still load: earlier
    // failures may not spoil it.
    auto context = makeTlsContext(TlsRole::Client, false);
    EXPECT_FALSE(trustFile(*context, "/nonexistent/ca.pem"));
    EXPECT_EQ(useCertificateFiles(*context, "/nonexistent/cert.pem", files.server.key), CertificateLoad::CertificateUnusable);
    EXPECT_EQ(useCertificateFiles(*context, files.server.certificate, "/nonexistent/key.pem"), CertificateLoad::KeyUnusable);
    // The certificate itself is fine, but the key belongs to the CA, so the verdict has to name
    // the key. The PEM calls below expect the same verdicts for text held in memory.
    EXPECT_EQ(useCertificateFiles(*context, files.server.certificate, files.ca.key), CertificateLoad::KeyUnusable);
    const std::string certificate = platformtest::readText(files.server.certificate);
    EXPECT_EQ(useCertificatePem(*context, certificate, platformtest::readText(files.ca.key)), CertificateLoad::KeyUnusable);
    EXPECT_EQ(useCertificatePem(*context, "not a certificate", platformtest::readText(files.server.key)),
              CertificateLoad::CertificateUnusable);
    EXPECT_EQ(useCertificatePem(*context, certificate, platformtest::readText(files.server.key)), CertificateLoad::Loaded);
}

TEST_F(NetTls, HttpConnectOverTlsHandsOverTheBytesBehindTheAnswer)
{
    auto server = serverContext();
    auto client = makeTlsContext(TlsRole::Client, false);
    ASSERT_TRUE(trustFile(*client, certificates().ca.certificate.string()));
    requirePeerCertificate(*client);
    asio::io_context io;
    TlsStream stream(io, *client);
    std::string head;
    ConnectAnswer answer;
    {
        LoopbackServer relay([&](tcp::acceptor& acceptor) { return serveTls(acceptor, *server, true, head); });
        // The name is sent for the server to see and, separately, checked against its certificate.
        // Both have to be set before the handshake.
        sendServerName(stream, "dash.local");
        checkPeerName(stream, "dash.local");
        ASSERT_FALSE(runToEnd(io, connectTcp(stream.next_layer(), relay.endpoints(), 5s)));
        ASSERT_FALSE(runToEnd(io, handshakeTls(stream, 5s)));
        // The host is given bare; the client must add the brackets in the request line and the
        // Host header, as the check on `head` shows. That check waits until the block has joined
        // the server's thread.
        answer = runToEnd(io, httpConnect(stream, "fe80::1", "16993"));
        stream.next_layer().close();
    }
    EXPECT_EQ(head, "CONNECT [fe80::1]:16993 HTTP/1.1\r\nHost: [fe80::1]:16993\r\n\r\n");
    EXPECT_FALSE(answer.error);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.statusLine, "HTTP/1.1 200 Connection established");
    EXPECT_EQ(answer.early, "early");
}

}  // namespace
}  // namespace pelk::net
