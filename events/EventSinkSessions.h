// The event sink's listeners and sessions: an acceptor per bound address, and
// per accepted connection one request read under a 30-second expiry, handed
// to the request handling, answered, and the connection closed. HTTPS
// sessions run the server side of TLS first.
#pragma once

#include "net/Streams.h"
#include "net/TlsContext.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <memory>
#include <mutex>

namespace vantrel::events {

// One acceptor. It keeps itself alive through its pending accept; close()
// ends the accepting from any thread.
class EventListener : public std::enable_shared_from_this<EventListener> {
public:
    // `tls` null: plain HTTP.
    EventListener(boost::asio::io_context& io, std::shared_ptr<pelk::net::TlsContext> tls);

    // Opens, binds and listens; a failure is not reported: the first accept
    // then fails and the listener stops.
    void start(const boost::asio::ip::tcp::endpoint& endpoint);
    void close();

private:
    void accept();
    void onAccept(const boost::system::error_code& error, boost::asio::ip::tcp::socket socket);

    boost::asio::io_context& io_;
    std::shared_ptr<pelk::net::TlsContext> tls_;
    std::mutex mutex_;
    boost::asio::ip::tcp::acceptor acceptor_;
};

}  // namespace vantrel::events
