// Runs one asynchronous operation of a Beast TCP stream to its end on the calling
// thread, bounded by a deadline: this is how every connect, handshake, write and
// read of the transport gets its time-out while staying synchronous for the caller.
#pragma once

#include <chrono>

#include <boost/asio/io_context.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/system/error_code.hpp>

namespace pelk {

// `start` receives a completion handler and starts the operation. When the
// deadline passes the socket is closed and the result is boost::beast::error::timeout.
template <class Start>
boost::system::error_code runWithDeadline(boost::asio::io_context& io, boost::beast::tcp_stream& tcp,
                                          std::chrono::seconds limit, Start&& start)
{
    boost::system::error_code result;
    bool done = false;
    tcp.expires_after(limit);
    io.restart();
    start([&result, &done](boost::system::error_code ec, auto&&...) {
        result = ec;
        done = true;
    });
    io.run();
    tcp.expires_never();
    io.restart();
    if (!done)
        return boost::asio::error::operation_aborted;
    return result;
}

}  // namespace pelk
