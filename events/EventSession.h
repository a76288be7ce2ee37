// One connection of the event sink: the TLS handshake for HTTPS, then each
// request read piece by piece under the sink's limits and answered in turn,
// for as long as the sender keeps the connection (pipelined requests too).
// Whatever a piece of it throws is caught here, logged and answered, so no
// request reaches beyond its own connection. Used by the listeners only.
#pragma once

#include "events/AlertOutputBatch.h"
#include "events/EventRequest.h"
#include "events/EventRequestReader.h"
#include "events/EventSessionTable.h"
#include "net/Streams.h"
#include "net/TlsContext.h"

#include <boost/asio/buffer.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/bind_handler.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace vantrel::events {

inline constexpr std::chrono::seconds kEventSessionExpiry{30};
// After a refusal, how long what the sender still sends is read and dropped,
// so that closing does not reset the connection before the reply is read (the
// reply says Connection: close, so a sender that reads it closes first).
inline constexpr std::chrono::seconds kEventDrainExpiry{2};

std::uint32_t eventPeerIPv4(const boost::asio::ip::tcp::socket& socket);
void logEventSessionTrouble(std::uint32_t peer, std::string_view what);

// What differs between the two kinds of session: the handshake and the end.
struct PlainEventStream {
    using Stream = pelk::net::TcpStream;
    static constexpr int kind = kHttpListener;
    // After a refusal: the end of the reply is signalled at once, then what
    // the sender still sends is read and dropped.
    static constexpr bool finishesBeforeDraining = true;

    static Stream make(boost::asio::ip::tcp::socket socket, pelk::net::TlsContext*) {
        return Stream(std::move(socket));
    }
    template <class Next> static void handshake(Stream&, Next next) { next(boost::system::error_code()); }
    template <class Done> static void finish(Stream& stream, Done done) {
        boost::system::error_code ignored;
        stream.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
        done();
    }
};

struct TlsEventStream {
    using Stream = pelk::net::TlsStream;
    static constexpr int kind = kHttpsListener;
    // After a refusal: what the sender still sends is read and dropped
    // first, as the TLS shutdown fails on data that follows it.
    static constexpr bool finishesBeforeDraining = false;

    static Stream make(boost::asio::ip::tcp::socket socket, pelk::net::TlsContext* tls) {
        return Stream(std::move(socket), *tls);
    }
    template <class Next> static void handshake(Stream& stream, Next next) {
        stream.async_handshake(boost::asio::ssl::stream_base::server, std::move(next));
    }
    template <class Done> static void finish(Stream& stream, Done done) {
        pelk::net::tcpOf(stream).expires_after(kEventSessionExpiry);
        stream.async_shutdown([done = std::move(done)](const boost::system::error_code&) { done(); });
    }
};

template <class Kind>
class EventSession : public SheddableSession, public std::enable_shared_from_this<EventSession<Kind>> {
public:
    EventSession(boost::asio::ip::tcp::socket socket, std::shared_ptr<pelk::net::TlsContext> tls,
                 std::shared_ptr<EventSessionTable> sessions)
        : peer_(eventPeerIPv4(socket)),
          tls_(std::move(tls)),
          sessions_(std::move(sessions)),
          stream_(Kind::make(std::move(socket), tls_.get())) {}

    ~EventSession() override {
        if (joined_) sessions_->leave(ticket_);
    }

    void run() {
        ticket_ = sessions_->join(this->weak_from_this());
        joined_ = true;
        boost::asio::dispatch(stream_.get_executor(), [self = this->shared_from_this()] {
            // One expiry for the handshake and the whole request: a sender
            // that trickles bytes gains no time by it.
            self->tcp().expires_after(kEventSessionExpiry);
            Kind::handshake(self->stream_, [self](const boost::system::error_code& error) {
                if (!error) self->guarded([&] { self->read(); });
            });
        });
    }

    void shed() override {
        boost::asio::post(stream_.get_executor(), [self = this->shared_from_this()] {
            // Only while it waits for a request: replies made or on their way
            // are not cut off.
            if (self->reader_.state() == EventRequestReader::State::NeedMore && !self->replied_ &&
                self->answered_.empty()) {
                self->tcp().close();
            }
        });
    }

private:
    pelk::net::TcpStream& tcp() { return pelk::net::tcpOf(stream_); }

    // Runs one step of the session; what it throws ends this request only.
    template <class Step> void guarded(Step&& step) {
        try {
            step();
        } catch (const std::exception& failure) {
            fail(failure.what());
        } catch (...) {
            fail("unknown failure");
        }
    }

    void fail(std::string_view what) {
        try {
            logEventSessionTrouble(peer_, "failed: " + std::string(what));
            if (replied_) return;
            // The replies of the requests answered before this one go first,
            // once their events' blocks are written.
            replied_ = true;
            afterHeldAlerts([self = this->shared_from_this(),
                             reply = std::exchange(answered_, {}) + eventRefusalReply(400, "Bad Request")]() mutable {
                try {
                    self->write(std::move(reply), After::Close);
                } catch (...) {
                    self->tcp().close();
                }
            });
        } catch (...) {
            tcp().close();
        }
    }

    void read() {
        stream_.async_read_some(boost::asio::buffer(chunk_),
                                boost::beast::bind_front_handler(&EventSession::onRead, this->shared_from_this()));
    }

    void onRead(const boost::system::error_code& error, std::size_t count) {
        guarded([&] {
            if (!error) {
                settle(reader_.feed(std::string_view(chunk_.data(), count)));
            } else if (endOfInput(error)) {
                if (!reader_.started()) Kind::finish(stream_, [self = this->shared_from_this()] {});
                else settle(reader_.endOfInput());
            }
            // Time-outs, resets and shed connections end without a reply.
        });
    }

    static bool endOfInput(const boost::system::error_code& error) {
        return error == boost::asio::error::eof || error == boost::asio::ssl::error::stream_truncated;
    }

    void settle(EventRequestReader::State state) {
        switch (state) {
        case EventRequestReader::State::NeedMore: read(); return;
        case EventRequestReader::State::Done: answer(); return;
        case EventRequestReader::State::Refused: refuse(); return;
        }
    }

    // Answers the request read and every whole one held behind it (a
    // pipelining sender's), then sends their replies in one write once the
    // alert blocks they printed are written: one send and one wake-up of the
    // sender for the lot, each reply still after its own event's block.
    void answer() {
        sessions_->markBusy(ticket_);
        EventRequestReader::State state = EventRequestReader::State::Done;
        bool keepOpen = true;
        while (keepOpen && state == EventRequestReader::State::Done) {
            keepOpen = reader_.keepAlive();
            answered_ += framedEventReply(replyTo(reader_.request()), keepOpen);
            if (keepOpen) state = reader_.next();
        }
        After after = !keepOpen ? After::Close : After::NextRequest;
        if (state == EventRequestReader::State::Refused) {
            answered_ += refusalOf(reader_.refusal());
            after = After::Refusal;
        }
        afterHeldAlerts([self = this->shared_from_this(), after]() mutable {
            self->guarded([&] { self->write(std::exchange(self->answered_, {}), after); });
        });
    }

    std::string replyTo(const EventHttpRequest& request) {
        // Only the bytes the handling writes are read back.
        std::array<char, kEventReplyCapacity> buffer;
        EventRequest record;
        fillEventRequest(record, request, Kind::kind, peer_);
        record.replyBuffer = buffer.data();
        record.replyCapacity = kEventReplyCapacity;
        return eventReply(record);
    }

    // The sender keeps the connection: its next request, already begun or
    // still to come, under a fresh expiry.
    void nextRequest() {
        replied_ = false;
        sessions_->markIdle(ticket_);
        tcp().expires_after(kEventSessionExpiry);
        guarded([&] { settle(reader_.state()); });
    }

    // Logged, and the refusal's reply.
    std::string refusalOf(const EventRefusal& refusal) {
        logEventSessionTrouble(peer_, "refused: " + std::to_string(refusal.code) + " " + std::string(refusal.reason) +
                                          " (" + refusal.detail + ")");
        return eventRefusalReply(refusal.code, refusal.reason);
    }

    void refuse() {
        sessions_->markBusy(ticket_);
        write(refusalOf(reader_.refusal()), After::Refusal);
    }

    enum class After { NextRequest, Close, Refusal };

    void write(std::string reply, After after) {
        replied_ = true;
        reply_ = std::move(reply);
        tcp().expires_after(kEventSessionExpiry);
        boost::asio::async_write(stream_, boost::asio::buffer(reply_),
                                 [self = this->shared_from_this(), after](const boost::system::error_code& error,
                                                                          std::size_t) {
                                     if (error) return;
                                     if (after == After::NextRequest) self->nextRequest();
                                     else self->end(after == After::Refusal);
                                 });
    }

    void end(bool refused) {
        auto self = this->shared_from_this();
        if (!refused) {
            Kind::finish(stream_, [self] {});
        } else if (Kind::finishesBeforeDraining) {
            Kind::finish(stream_, [self] { self->drain(true, false); });
        } else {
            drain(true, true);
        }
    }

    // Reads and drops until the sender closes, the drain's expiry or the body
    // bound; then finishes when `finishAfter`.
    void drain(bool first, bool finishAfter) {
        if (first) tcp().expires_after(kEventDrainExpiry);
        stream_.async_read_some(boost::asio::buffer(chunk_), [self = this->shared_from_this(), finishAfter](
                                                                 const boost::system::error_code& error,
                                                                 std::size_t count) {
            self->drained_ += count;
            if (!error && self->drained_ < kEventBodyLimit) {
                self->drain(false, finishAfter);
            } else if (finishAfter) {
                Kind::finish(self->stream_, [self] {});
            }
        });
    }

    const std::uint32_t peer_;
    std::shared_ptr<pelk::net::TlsContext> tls_;
    std::shared_ptr<EventSessionTable> sessions_;
    typename Kind::Stream stream_;
    EventSessionTable::Ticket ticket_ = 0;
    bool joined_ = false;
    bool replied_ = false;
    std::array<char, 4096> chunk_{};
    std::size_t drained_ = 0;
    EventRequestReader reader_;
    std::string reply_;
    // Replies made and not yet handed to the write.
    std::string answered_;
};

}  // namespace vantrel::events
