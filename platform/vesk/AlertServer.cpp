/*
 * Keeps one registration open at a relay server and turns each alert connection handed over on it
 * into a tunnel. The loop thread starts one attempt after another and blocks on its result, while
 * the attempts and tunnels run as coroutines on a single I/O thread. An attempt connects,
 * registers, waits for the handover and gives its stream to the tunnel, after which the loop
 * registers again. `closeRegistration_` and `tunnels_` have no lock and must be touched on the I/O
 * thread only, which is why stop() posts closeAll() there.
 */
#include "platform/vesk/AlertServer.h"

#include "net/HttpConnect.h"
#include "net/TlsSession.h"
#include "platform/Clock.h"
#include "platform/vesk/AlertTunnel.h"
#include "platform/vesk/AlertWire.h"
#include "platform/vesk/RelayConnection.h"
#include "platform/vesk/VeskLog.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/use_future.hpp>
#include <boost/asio/write.hpp>
#include <boost/system/system_error.hpp>

#include <chrono>

namespace platform::vesk {
namespace asio = boost::asio;
using asio::use_awaitable;
using pelk::net::connectAuthority;

namespace {

// Connect, TLS and the relay server's answer to a registration together.
constexpr auto kRegistrationTime = std::chrono::seconds(10);
// Before a registration that was lost or refused is made again.
constexpr auto kRetryDelay = std::chrono::seconds(5);
// How often that wait looks whether the server is being stopped.
constexpr auto kStopCheck = std::chrono::milliseconds(100);
// A relay server's head larger than this is not one.
constexpr std::size_t kMaxHead = 16384;

}  // namespace

// One registration's connection, shared with its deadline.
struct AlertRegistration {
    AlertRegistration(asio::io_context& io, std::unique_ptr<pelk::net::TlsContext> context, const std::string& relayHost)
        : tls(std::move(context)), stream(makeRelayStream(io, *tls, relayHost)), resolver(io), deadline(io) {}

    // Closing the socket makes the pending operation fail, which is how a stop or the deadline
    // ends a waiting coroutine. The stream is null once a tunnel has taken it over.
    void close() {
        boost::system::error_code ignored;
        resolver.cancel();
        deadline.cancel();
        if (stream) stream->next_layer().socket().close(ignored);
    }

    // Declared before `stream`, which is built from it and must be destroyed first.
    std::unique_ptr<pelk::net::TlsContext> tls;
    std::unique_ptr<pelk::net::TlsStream> stream;
    asio::ip::tcp::resolver resolver;
    asio::steady_timer deadline;
};

AlertServer::AlertServer(const SettingsStore& settings) : settings_(settings) {}

AlertServer::~AlertServer() { stop(); }

// Returns only when the first registration has been accepted or has failed. A failed start goes
// through stop(), which leaves `stopping_` set, so the same server can't be started again.
bool AlertServer::start() {
    std::future<bool> answer;
    {
        std::lock_guard lock(threadsMutex_);
        if (stopping_ || loopThread_.joinable()) return false;
        firstAnswer_.emplace();
        answer = firstAnswer_->get_future();
        work_.emplace(io_.get_executor());
        ioThread_ = std::thread([this] { io_.run(); });
        loopThread_ = std::thread([this] { registrationLoop(); });
    }
    // Waits without the lock, because stop() needs it to join the threads.
    if (answer.get()) return true;
    stop();
    return false;
}

// May be called repeatedly, but not on the I/O thread, which it joins.
void AlertServer::stop() {
    // Set before the post: an attempt that begins after closeAll() sees the flag, and one that
    // began earlier has its connection closed.
    stopping_ = true;
    asio::post(io_, [this] { closeAll(); });
    std::lock_guard lock(threadsMutex_);
    // The loop thread goes first, since it may be waiting for a coroutine that needs the I/O
    // thread. Only then may the work guard go, which lets `io_.run()` return once the tunnels are
    // done.
    if (loopThread_.joinable()) loopThread_.join();
    work_.reset();
    if (ioThread_.joinable()) ioThread_.join();
}

void AlertServer::closeAll() {
    if (closeRegistration_) closeRegistration_();
    // Closing a tunnel may end it and remove it from the set: close a copy.
    std::set<AlertTunnel*> open = tunnels_;
    for (AlertTunnel* tunnel : open) tunnel->close();
}

void AlertServer::registrationLoop() {
    while (!stopping_) {
        const Outcome outcome = registerOnce();
        // The connection now belongs to a tunnel, so a new registration is made at once for the
        // next alert.
        if (outcome == Outcome::HandedOver) continue;
        // Until the relay server has taken one registration, start() is
        // waiting to report the failure.
        if (firstAnswer_ || stopping_) break;
        // Five seconds in steps of 100 ms are 50 short sleeps, so a stop waits for about one of
        // them at most.
        for (auto waited = std::chrono::steady_clock::duration::zero(); waited < kRetryDelay && !stopping_;
             waited += kStopCheck)
            platform::clock().sleepFor(kStopCheck);
    }
    // Also reached when a stop comes before the first answer; without a value start() would wait
    // on.
    if (firstAnswer_) {
        firstAnswer_->set_value(false);
        firstAnswer_.reset();
    }
}

// Blocks until the coroutine ends, so it must not run on the I/O thread. An exception from the
// coroutine arrives through the future and counts as a failed attempt.
AlertServer::Outcome AlertServer::registerOnce() {
    std::future<Outcome> outcome = asio::co_spawn(io_, serveRegistration(), asio::use_future);
    try {
        return outcome.get();
    } catch (const std::exception& failure) {
        log(kLogError, std::string("alert server: ") + failure.what());
        return Outcome::Failed;
    }
}

asio::awaitable<AlertServer::Outcome> AlertServer::serveRegistration() {
    if (stopping_) co_return Outcome::Failed;
    // Read anew for each attempt, so changed settings apply from the next registration on.
    const RelaySettings settings = settings_.snapshot();
    const std::string relay = connectAuthority(settings.relayHost, settings.relayPort);
    std::string error;
    auto context = makeRelayTlsContext(settings, error);
    if (!context) {
        log(kLogError, "alert server: " + error);
        co_return Outcome::Failed;
    }
    auto registration = std::make_shared<AlertRegistration>(io_, std::move(context), settings.relayHost);
    closeRegistration_ = [registration] { registration->close(); };
    // However the registration ends, its deadline must not hold the I/O
    // thread, and a stop must not reach for it.
    struct Forget {
        std::function<void()>& close;
        asio::steady_timer& deadline;
        // `deadline` is still valid here, as the coroutine's own pointer to the registration was
        // declared earlier and is destroyed later.
        ~Forget() {
            close = nullptr;
            deadline.cancel();
        }
    } forget{closeRegistration_, registration->deadline};

    registration->deadline.expires_after(kRegistrationTime);
    registration->deadline.async_wait([registration](const boost::system::error_code& cancelled) {
        if (!cancelled) registration->close();
    });
    std::string head;
    RelayStep reached = RelayStep::Connect;
    bool connected = false;
    try {
        co_await openRelayConnection(*registration->stream, registration->resolver, settings, reached);
        connected = true;
        const std::string request = buildAlertRegistration(settings.target, settings.relayHost, settings.relayPort);
        co_await asio::async_write(*registration->stream, asio::buffer(request), use_awaitable);
        const std::size_t headSize = co_await asio::async_read_until(
            *registration->stream, asio::dynamic_buffer(head, kMaxHead), "\r\n\r\n", use_awaitable);
        // From here the wait for an alert may last as long as it likes; only the answer to the
        // registration is timed.
        registration->deadline.cancel();
        if (pelk::net::connectResponseStatus(std::string_view(head).substr(0, headSize)) != 101) {
            log(kLogError, "relay server " + relay + " refused alert endpoint " + settings.target + ": " +
                               head.substr(0, head.find('\r')));
            co_return Outcome::Failed;
        }
        // The read may have taken in more than the answer: of 150 bytes with a 120-byte head, 30
        // stay and begin the handover.
        head.erase(0, headSize);
    } catch (const boost::system::system_error& failure) {
        if (stopping_) co_return Outcome::Failed;
        // `reached` is updated by openRelayConnection, so it tells which step was under way when
        // the exception came.
        const std::string step = connected                        ? "registration"
                                 : reached == RelayStep::Connect ? "connect"
                                                                 : "TLS handshake";
        log(kLogError, "alert server: cannot register at relay server " + relay + ": " + step + ": " +
                           pelk::net::tlsFailureReason(*registration->stream, failure.code()));
        co_return Outcome::Failed;
    }
    // Only the first accepted registration releases start(); later ones find no promise.
    if (firstAnswer_) {
        firstAnswer_->set_value(true);
        firstAnswer_.reset();
    }
    log(kLogInfo, "alert endpoint " + settings.target + " registered at relay server " + relay);
    co_return co_await awaitHandover(registration, std::move(head));
}

// Waits on the registered connection for the relay server's handover request. `head` may already
// hold part or all of it, and is searched before more is read.
asio::awaitable<AlertServer::Outcome> AlertServer::awaitHandover(std::shared_ptr<AlertRegistration> registration,
                                                                 std::string head) {
    std::size_t headSize = 0;
    try {
        headSize = co_await asio::async_read_until(*registration->stream, asio::dynamic_buffer(head, kMaxHead),
                                                   "\r\n\r\n", use_awaitable);
    } catch (const boost::system::system_error& failure) {
        if (!stopping_)
            log(kLogError, "alert registration ended: " +
                               pelk::net::tlsFailureReason(*registration->stream, failure.code()));
        co_return Outcome::Lost;
    }
    const std::optional<Endpoint_t> endpoint = parseAlertHandover(std::string_view(head).substr(0, headSize));
    if (!endpoint) {
        log(kLogError, "alert handover not understood: " + head.substr(0, head.find('\r')));
        const std::string answer = handoverAnswer(400);
        boost::system::error_code ignored;
        // A failed write is ignored, as the registration is given up either way.
        co_await asio::async_write(*registration->stream, asio::buffer(answer),
                                   asio::redirect_error(use_awaitable, ignored));
        co_return Outcome::Lost;
    }
    // The TLS context moves along with the stream that was built from it, and bytes read past the
    // handover head go to the tunnel as its first data.
    auto tunnel = std::make_shared<AlertTunnel>(std::move(registration->tls), std::move(registration->stream),
                                                *endpoint, head.substr(headSize),
                                                [this](AlertTunnel* ended) { tunnels_.erase(ended); });
    // Entered before the coroutine is spawned, so that a tunnel ending early finds its entry to
    // remove. The set holds bare pointers, so the entry must go before the tunnel does.
    tunnels_.insert(tunnel.get());
    asio::co_spawn(io_, AlertTunnel::run(tunnel, settings_), asio::detached);
    co_return Outcome::HandedOver;
}

}  // namespace platform::vesk
