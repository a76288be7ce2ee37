// The event sink's listeners and sessions: an acceptor per bound address, and
// per accepted connection, on one of the session loops, its requests read
// under a 30-second expiry, handed to the request handling and answered. HTTPS
// sessions run the server side of TLS first. Nothing a peer sends and no
// shortage of descriptors ends the accepting; only close() does.
#pragma once

#include "events/EventSessionLoops.h"
#include "events/EventSessionTable.h"
#include "net/Streams.h"
#include "net/TlsContext.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <memory>
#include <mutex>

namespace vantrel::events {

// One acceptor. It keeps itself alive through its pending accept or its
// back-off; close() ends the accepting from any thread.
class EventListener : public std::enable_shared_from_this<EventListener> {
public:
    // `tls` null: plain HTTP. `loops` serve the accepted connections.
    // `sessions` is shared by the sink's listeners and bounds their
    // connections together.
    EventListener(boost::asio::io_context& io, EventSessionLoops& loops, std::shared_ptr<pelk::net::TlsContext> tls,
                  std::shared_ptr<EventSessionTable> sessions);

    // Opens, binds and listens; a failure is not reported: the first accept
    // then fails and the listener stops.
    void start(const boost::asio::ip::tcp::endpoint& endpoint);
    void close();

private:
    void accept();
    void onAccept(const boost::system::error_code& error, boost::asio::ip::tcp::socket socket);
    void startSession(boost::asio::ip::tcp::socket socket);
    void shedBeyondCap();
    // Any other accept error: some idle connections go when descriptors ran
    // out, and the accepting resumes after a pause.
    void backOff(const boost::system::error_code& error);
    bool closedOnPurpose();

    boost::asio::io_context& io_;
    EventSessionLoops& loops_;
    std::shared_ptr<pelk::net::TlsContext> tls_;
    std::shared_ptr<EventSessionTable> sessions_;
    std::mutex mutex_;
    boost::asio::ip::tcp::acceptor acceptor_;
    boost::asio::steady_timer retry_;
    bool closed_ = false;
};

}  // namespace vantrel::events
