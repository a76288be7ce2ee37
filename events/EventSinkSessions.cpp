/*
 * Runs one accept at a time per listener: each accepted socket becomes a session, connections
 * beyond the cap are shed, and the next accept begins. A failed accept goes through backOff(),
 * whose timer leads back to accept(). The mutex covers the acceptor, the timer and the closed
 * flag, since close() may come from another thread; it is not held while sessions are started or
 * shed.
 */
#include "events/EventSinkSessions.h"

#include "events/EventSession.h"
#include "events/EventTroubleLog.h"

#include <boost/beast/core/bind_handler.hpp>

#include <chrono>
#include <iostream>
#include <string>

namespace vantrel::events {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;

// Long enough that a failing accept does not spin, short enough that a sender
// waiting in the backlog is hardly held up.
constexpr std::chrono::milliseconds kAcceptBackOff{100};
// Idle connections closed each time the descriptors run out.
constexpr std::size_t kShedOnExhaustion = 16;

// Covers both the limit of this process and the system-wide one; closing connections of our own
// can help with either.
bool outOfDescriptors(const boost::system::error_code& error) {
    return error == asio::error::no_descriptors ||
           error == boost::system::errc::too_many_files_open_in_system;
}

}  // namespace

std::uint32_t eventPeerIPv4(const tcp::socket& socket) {
    boost::system::error_code error;
    const tcp::endpoint peer = socket.remote_endpoint(error);
    // 0 stands for a peer that is already gone or is not IPv4.
    if (error || !peer.address().is_v4()) return 0;
    return peer.address().to_v4().to_uint();
}

void logEventSessionTrouble(std::uint32_t peer, std::string_view what) { logEventTrouble(peer, what); }

EventListener::EventListener(asio::io_context& io, EventSessionLoops& loops,
                             std::shared_ptr<pelk::net::TlsContext> tls, std::shared_ptr<EventSessionTable> sessions)
    : io_(io), loops_(loops), tls_(std::move(tls)), sessions_(std::move(sessions)), acceptor_(io), retry_(io) {}

void EventListener::start(const tcp::endpoint& endpoint) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        boost::system::error_code error;
        acceptor_.open(endpoint.protocol(), error);
        // Each step runs only if the ones before it succeeded, so a failure skips straight to the
        // close below.
        if (!error) acceptor_.set_option(asio::socket_base::reuse_address(true), error);
        if (!error) acceptor_.bind(endpoint, error);
        if (!error) acceptor_.listen(asio::socket_base::max_listen_connections, error);
        // Closed, the first accept fails for good instead of being retried.
        if (error) acceptor_.close(error);
    }
    // Called after the block ends because accept() takes the same non-recursive mutex.
    accept();
}

void EventListener::close() {
    std::lock_guard<std::mutex> lock(mutex_);
    // A handler already queued still runs after the cancels below; the flag makes accept() and
    // backOff() return without starting anything new.
    closed_ = true;
    boost::system::error_code ignored;
    acceptor_.close(ignored);
    retry_.cancel();
}

bool EventListener::closedOnPurpose() {
    std::lock_guard<std::mutex> lock(mutex_);
    // An acceptor that start() closed after a failure counts too, which is why its first accept
    // error leads to no retry.
    return closed_ || !acceptor_.is_open();
}

void EventListener::accept() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return;
    // The session loop is chosen here, before a peer has connected, and the new socket is bound to
    // it. The handler's shared pointer keeps the listener alive while the accept is pending.
    acceptor_.async_accept(loops_.nextConnectionExecutor(io_),
                           beast::bind_front_handler(&EventListener::onAccept, shared_from_this()));
}

void EventListener::onAccept(const boost::system::error_code& error, tcp::socket socket) {
    if (error) {
        // Returning without a new accept or timer drops the handler's shared pointer, so the
        // listener can be destroyed once its other owners let go.
        if (error != asio::error::operation_aborted && !closedOnPurpose()) backOff(error);
        return;
    }
    startSession(std::move(socket));
    shedBeyondCap();
    accept();
}

void EventListener::startSession(tcp::socket socket) {
    // Replies to pipelined requests go out as they are made, not held back
    // until the sender acknowledges the one before.
    boost::system::error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    if (tls_) {
        // The listener keeps no pointer to the session; from here on it reaches it only through
        // the shared table.
        std::make_shared<EventSession<TlsEventStream>>(std::move(socket), tls_, sessions_)->run();
    } else {
        std::make_shared<EventSession<PlainEventStream>>(std::move(socket), nullptr, sessions_)->run();
    }
}

void EventListener::shedBeyondCap() {
    // The table's mutex is free again once this returns, so a shed() that calls back into the
    // table cannot deadlock.
    const auto shed = sessions_->takeBeyondCap();
    if (shed.empty()) return;
    if (sessions_->firstNotice(EventSessionTable::Notice::Shedding)) {
        std::cerr << "eventsink: more than " << sessions_->cap()
                  << " connections open; closing the oldest that have not sent their request\n"
                  << std::flush;
    }
    for (const auto& session : shed) session->shed();
}

void EventListener::backOff(const boost::system::error_code& error) {
    const bool exhausted = outOfDescriptors(error);
    // The two kinds of failure have separate notices, so an earlier one of the other kind does not
    // silence this message.
    if (sessions_->firstNotice(exhausted ? EventSessionTable::Notice::OutOfDescriptors
                                         : EventSessionTable::Notice::AcceptFailed)) {
        std::cerr << "eventsink: accepting a connection failed (" << error.message() << ")"
                  << (exhausted ? "; closing the older idle connections" : "") << "; accepting again shortly\n"
                  << std::flush;
    }
    if (exhausted) {
        // With 40 idle connections 16 are closed, with 10 only 5. This comes before the pause,
        // which gives the descriptors time to be released before the next accept.
        for (const auto& session : sessions_->takeOlderHalfOfIdle(kShedOnExhaustion)) session->shed();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // Checked under the lock, as close() may have run during the shedding; a timer armed after its
    // cancel would keep the listener alive for another round.
    if (closed_) return;
    retry_.expires_after(kAcceptBackOff);
    retry_.async_wait([self = shared_from_this()](const boost::system::error_code& waited) {
        // A cancelled wait arrives with an error and ends the chain here.
        if (!waited) self->accept();
    });
}

}  // namespace vantrel::events
