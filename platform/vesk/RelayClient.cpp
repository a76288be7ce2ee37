/*
 * Runs a loopback listener whose accepted connections are each served by a RelaySession. run()
 * blocks in io_ while start() first proves with a throwaway TLS connection that the relay server
 * can be reached and takes the client certificate, then opens the listener and enters
 * acceptLoop(). stop() posts its work to io_, so the listener, the probe and the sessions are
 * closed on the thread that runs them. Once nothing is pending, io_.run() returns and run() hands
 * back result_.
 */
#include "platform/vesk/RelayClient.h"

#include "net/HttpConnect.h"
#include "net/TlsAcceptance.h"
#include "net/TlsSession.h"
#include "platform/PortText.h"
#include "platform/vesk/RelayConnection.h"
#include "platform/vesk/RelaySession.h"
#include "platform/vesk/VeskLog.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <chrono>
#include <memory>
#include <optional>

namespace platform::vesk {
namespace asio = boost::asio;
using asio::use_awaitable;
using asio::ip::tcp;
using namespace pelk::net;

namespace {

// Limits of the start-up check of the relay server.
constexpr auto kProbeTime = std::chrono::seconds(8);
// Under TLS 1.3 a server refuses a client certificate only after our side of
// the handshake is done; its alert (or its session tickets) follow at once.
constexpr auto kAcceptanceWait = std::chrono::milliseconds(500);

// The listener's port: empty or 0 for any free port.
std::optional<std::uint16_t> parsePort(const std::string& text) {
    if (text.empty()) return std::uint16_t{0};
    return platform::portFromText(text, platform::PortZero::AnyFreePort);
}

// What the start-up check shares with its timers and the ticket callback.
struct Probe {
    Probe(asio::io_context& io, std::unique_ptr<TlsContext> tlsContext, const std::string& relayHost)
        : tls(std::move(tlsContext)), stream(makeRelayStream(io, *tls, relayHost)), resolver(io), deadline(io),
          acceptance(io) {}

    // Makes the lookup or socket operation in progress fail, which surfaces as an exception in the
    // coroutine waiting on it. Used by the deadline, by closeAll() and at the end of the check.
    void close() {
        boost::system::error_code ignored;
        resolver.cancel();
        stream->next_layer().socket().close(ignored);
    }
    static void onTicket(void* argument) {
        auto* probe = static_cast<Probe*>(argument);
        // Must be set before the timer is cancelled: the timer's handler closes the socket, and
        // awaitAcceptance() then has to see that the failed read is no refusal.
        probe->accepted = true;
        probe->acceptance.cancel();
    }

    // Declared ahead of the stream because the stream is built from *tls and must be destroyed
    // before it.
    std::unique_ptr<TlsContext> tls;
    std::unique_ptr<TlsStream> stream;
    tcp::resolver resolver;
    asio::steady_timer deadline;
    asio::steady_timer acceptance;
    // Holds the address of this Probe, so a Probe must stay where it was created; it is shared by
    // pointer and not moved.
    TicketWatch watch{&Probe::onTicket, this};
    bool accepted = false;
    // Tells a read that failed because the wait ran out and closed the socket from one the server
    // ended.
    bool timedOut = false;
};

// Waits for the server's verdict on our certificate: session tickets or
// silence mean accepted, an alert or a close means refused.
asio::awaitable<void> awaitAcceptance(std::shared_ptr<Probe> probe) {
    probe->acceptance.expires_after(kAcceptanceWait);
    // The handler runs on expiry and on cancellation alike, and closing the socket is wanted in
    // both cases, so the error code is not looked at.
    probe->acceptance.async_wait([probe](const boost::system::error_code&) {
        if (!probe->accepted) probe->timedOut = true;
        boost::system::error_code ignored;
        probe->stream->next_layer().socket().close(ignored);
    });
    char byte = 0;
    try {
        co_await probe->stream->async_read_some(asio::buffer(&byte, 1), use_awaitable);
        probe->accepted = true;
    } catch (const boost::system::system_error&) {
        // What is rethrown here is the server's refusal; probeRelayServer() reports it as a
        // "client certificate" failure.
        if (!probe->accepted && !probe->timedOut) throw;
    }
    probe->acceptance.cancel();
}

}  // namespace

RelayClient::RelayClient(const SettingsStore& settings, ListenerKind listener)
    : settings_(settings), listener_(listener), acceptor_(io_) {}

int RelayClient::run(const std::string& localPort, std::atomic<std::uint16_t>& boundPort) {
    std::optional<std::uint16_t> port = parsePort(localPort);
    if (!port) {
        log(kLogError, "invalid local port '" + localPort + "'");
        return -1;
    }
    // This merely queues start(); it begins to run inside io_.run(), on the caller's thread.
    asio::co_spawn(io_, start(*port, boundPort), asio::detached);
    io_.run();
    // Back to 0 so that readers of boundPort no longer see a port that has stopped listening.
    boundPort.store(0);
    return result_;
}

void RelayClient::stop() {
    // A stop() that comes before run() is queued ahead of start(), which therefore checks
    // stopping_ first thing.
    asio::post(io_, [this] {
        stopping_ = true;
        closeAll();
    });
}

void RelayClient::closeAll() {
    boost::system::error_code ignored;
    acceptor_.close(ignored);
    if (cancelProbe_) cancelProbe_();
    // Closing a session may end it and remove it from the set: close a copy.
    std::set<RelaySession*> open = sessions_;
    for (RelaySession* session : open) session->close();
}

asio::awaitable<void> RelayClient::start(std::uint16_t port, std::atomic<std::uint16_t>& boundPort) {
    if (stopping_) co_return;
    RelaySettings settings = settings_.snapshot();
    std::string failure = co_await probeRelayServer(settings);
    // Checked before the failure, because stop() aborts the probe and the resulting error should
    // be neither logged nor turned into -1.
    if (stopping_) co_return;
    if (!failure.empty()) {
        log(kLogError, "cannot connect to relay server " +
                           connectAuthority(settings.relayHost, settings.relayPort) + ": " + failure);
        result_ = -1;
        co_return;
    }
    // The first step that fails leaves its error here and the later ones are skipped, so one check
    // after the chain covers them all.
    boost::system::error_code error;
    tcp::endpoint local(asio::ip::address_v4::loopback(), port);
    acceptor_.open(local.protocol(), error);
    if (!error) acceptor_.set_option(tcp::acceptor::reuse_address(true), error);
    if (!error) acceptor_.bind(local, error);
    if (!error) acceptor_.listen(asio::socket_base::max_listen_connections, error);
    const std::string kind = listener_ == ListenerKind::Socks5 ? "SOCKS5" : "forward";
    if (error) {
        log(kLogError, "cannot open the " + kind + " listener on 127.0.0.1:" + std::to_string(port) + ": " +
                           error.message());
        result_ = -1;
        co_return;
    }
    // With port 0 the system picks a port, so the real one is read back from the socket. It is
    // published after listen() has succeeded; a nonzero value means clients can connect.
    boundPort.store(acceptor_.local_endpoint().port());
    log(kLogInfo, kind + " listener on 127.0.0.1:" + std::to_string(boundPort.load()));
    co_await acceptLoop();
}

// Returns an empty string when the relay server passed, otherwise the step that failed and its
// reason, such as "connect: ..." for a failed lookup or connection. The connection is closed
// either way and not reused for sessions.
asio::awaitable<std::string> RelayClient::probeRelayServer(const RelaySettings& settings) {
    std::string error;
    auto context = makeRelayTlsContext(settings, error);
    if (!context) co_return error;
    watchSessionTickets(*context);
    auto probe = std::make_shared<Probe>(io_, std::move(context), settings.relayHost);
    setTicketWatch(*probe->stream, &probe->watch);
    // The callback shares ownership of the probe, so it has to be cleared at the end or the probe
    // would live on in the client.
    cancelProbe_ = [probe] { probe->close(); };
    probe->deadline.expires_after(kProbeTime);
    probe->deadline.async_wait([probe](const boost::system::error_code& cancelled) {
        // Cancelling the timer also calls this handler, with an error set; the probe is closed
        // here just when the time really ran out.
        if (!cancelled) probe->close();
    });
    RelayStep reached = RelayStep::Connect;
    bool handshakeDone = false;
    try {
        co_await openRelayConnection(*probe->stream, probe->resolver, settings, reached);
        handshakeDone = true;
        // Before TLS 1.3 the server judges the client certificate within the handshake, so a
        // completed handshake already settles it.
        if (negotiatedTls13(*probe->stream)) co_await awaitAcceptance(probe);
    } catch (const boost::system::system_error& failure) {
        std::string step = handshakeDone ? "client certificate"
                           : reached == RelayStep::Connect ? "connect"
                                                           : "TLS handshake";
        error = step + ": " + tlsFailureReason(*probe->stream, failure.code());
    }
    probe->deadline.cancel();
    probe->close();
    cancelProbe_ = nullptr;
    co_return error;
}

asio::awaitable<void> RelayClient::acceptLoop() {
    while (!stopping_) {
        boost::system::error_code error;
        tcp::socket socket = co_await acceptor_.async_accept(asio::redirect_error(use_awaitable, error));
        // closeAll() closes the acceptor, which completes the pending accept with
        // operation_aborted. Other errors concern a single attempt and the loop goes on listening.
        if (error == asio::error::operation_aborted || stopping_) break;
        if (error) continue;
        auto session = std::make_shared<RelaySession>(*this, std::move(socket));
        // The coroutine receives the shared_ptr, so the session outlives this loop iteration
        // without the loop keeping track of it.
        asio::co_spawn(io_, RelaySession::run(session), asio::detached);
    }
}

}  // namespace platform::vesk
