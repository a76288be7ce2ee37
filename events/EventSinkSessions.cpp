#include "events/EventSinkSessions.h"

#include "events/EventRequest.h"
#include "events/EventSessionRequest.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/bind_handler.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>

#include <chrono>
#include <string>

namespace vantrel::events {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

constexpr std::chrono::seconds kEventSessionExpiry{30};

std::uint32_t peerIPv4(const tcp::socket& socket) {
    boost::system::error_code error;
    const tcp::endpoint peer = socket.remote_endpoint(error);
    if (error || !peer.address().is_v4()) return 0;
    return peer.address().to_v4().to_uint();
}

// What differs between the two kinds of session: the handshake and the end.
struct PlainEventStream {
    using Stream = pelk::net::TcpStream;
    static constexpr int kind = kHttpListener;

    static Stream make(tcp::socket socket, pelk::net::TlsContext*) { return Stream(std::move(socket)); }
    template <class Next> static void handshake(Stream&, Next next) { next(boost::system::error_code()); }
    template <class Done> static void finish(Stream& stream, Done done) {
        boost::system::error_code ignored;
        stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
        done();
    }
};

struct TlsEventStream {
    using Stream = pelk::net::TlsStream;
    static constexpr int kind = kHttpsListener;

    static Stream make(tcp::socket socket, pelk::net::TlsContext* tls) { return Stream(std::move(socket), *tls); }
    template <class Next> static void handshake(Stream& stream, Next next) {
        beast::get_lowest_layer(stream).expires_after(kEventSessionExpiry);
        stream.async_handshake(asio::ssl::stream_base::server, std::move(next));
    }
    template <class Done> static void finish(Stream& stream, Done done) {
        beast::get_lowest_layer(stream).expires_after(kEventSessionExpiry);
        stream.async_shutdown([done = std::move(done)](const boost::system::error_code&) { done(); });
    }
};

// One connection, one request.
template <class Kind>
class EventSession : public std::enable_shared_from_this<EventSession<Kind>> {
public:
    EventSession(tcp::socket socket, std::shared_ptr<pelk::net::TlsContext> tls)
        : tls_(std::move(tls)), stream_(Kind::make(std::move(socket), tls_.get())) {}

    void run() {
        asio::dispatch(stream_.get_executor(), [self = this->shared_from_this()] {
            Kind::handshake(self->stream_, [self](const boost::system::error_code& error) {
                if (!error) self->read();
            });
        });
    }

private:
    void read() {
        request_ = {};
        beast::get_lowest_layer(stream_).expires_after(kEventSessionExpiry);
        http::async_read(stream_, buffer_, request_,
                         beast::bind_front_handler(&EventSession::onRead, this->shared_from_this()));
    }

    void onRead(const boost::system::error_code& error, std::size_t) {
        if (error == http::error::end_of_stream) {
            Kind::finish(stream_, [self = this->shared_from_this()] {});
            return;
        }
        // Time-outs, parse errors, over-long headers or bodies: no reply.
        if (error) return;
        answer();
    }

    void answer() {
        std::array<char, kEventReplyCapacity> buffer{};
        EventRequest record;
        fillEventRequest(record, request_, Kind::kind, peerIPv4(beast::get_lowest_layer(stream_).socket()));
        record.replyBuffer = buffer.data();
        record.replyCapacity = kEventReplyCapacity;
        reply_ = eventReply(record);
        beast::get_lowest_layer(stream_).expires_after(kEventSessionExpiry);
        asio::async_write(stream_, asio::buffer(reply_),
                          [self = this->shared_from_this()](const boost::system::error_code& error, std::size_t) {
                              if (!error) Kind::finish(self->stream_, [self] {});
                          });
    }

    std::shared_ptr<pelk::net::TlsContext> tls_;
    typename Kind::Stream stream_;
    beast::flat_buffer buffer_;
    EventHttpRequest request_;
    std::string reply_;
};

}  // namespace

EventListener::EventListener(asio::io_context& io, std::shared_ptr<pelk::net::TlsContext> tls)
    : io_(io), tls_(std::move(tls)), acceptor_(io) {}

void EventListener::start(const tcp::endpoint& endpoint) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        boost::system::error_code error;
        acceptor_.open(endpoint.protocol(), error);
        if (!error) acceptor_.set_option(asio::socket_base::reuse_address(true), error);
        if (!error) acceptor_.bind(endpoint, error);
        if (!error) acceptor_.listen(asio::socket_base::max_listen_connections, error);
    }
    accept();
}

void EventListener::close() {
    std::lock_guard<std::mutex> lock(mutex_);
    boost::system::error_code ignored;
    acceptor_.close(ignored);
}

void EventListener::accept() {
    std::lock_guard<std::mutex> lock(mutex_);
    acceptor_.async_accept(asio::make_strand(io_),
                           beast::bind_front_handler(&EventListener::onAccept, shared_from_this()));
}

void EventListener::onAccept(const boost::system::error_code& error, tcp::socket socket) {
    if (error) return;
    if (tls_) {
        std::make_shared<EventSession<TlsEventStream>>(std::move(socket), tls_)->run();
    } else {
        std::make_shared<EventSession<PlainEventStream>>(std::move(socket), nullptr)->run();
    }
    accept();
}

}  // namespace vantrel::events
