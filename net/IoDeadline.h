// Runs asynchronous work of the stack to its end on the calling thread: this is
// how a synchronous caller (the WS-Man transport) uses the same operations as
// the asynchronous ones (the relay), and how every step gets its time-out.
#pragma once

#include <chrono>
#include <exception>
#include <optional>
#include <utility>  // Boost 1.74's awaitable.hpp uses std::exchange without it

#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/system/error_code.hpp>
#include <boost/system/system_error.hpp>

namespace pelk::net {

// `start` receives a completion handler and starts one operation of `tcp`. When
// the deadline passes the socket is closed and the result is boost::beast::error::timeout.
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

// Runs `work` (one of the stack's coroutines, which bound their own steps) on
// `io` until it ends, and returns its result. An exception it throws passes on.
template <class Result>
Result runToEnd(boost::asio::io_context& io, boost::asio::awaitable<Result> work)
{
    std::optional<Result> result;
    std::exception_ptr failure;
    io.restart();
    boost::asio::co_spawn(io, std::move(work), [&](std::exception_ptr error, Result value) {
        failure = error;
        if (!error)
            result.emplace(std::move(value));
    });
    io.run();
    io.restart();
    if (failure)
        std::rethrow_exception(failure);
    if (!result)
        throw boost::system::system_error(boost::asio::error::operation_aborted);
    return std::move(*result);
}

// Bounds the next operation of `tcp` by `limit`; no limit leaves the stream's
// deadline to the caller (the relay keeps one timer for a whole set-up).
inline void boundNextStep(boost::beast::tcp_stream& tcp, std::optional<std::chrono::seconds> limit)
{
    if (limit)
        tcp.expires_after(*limit);
}

inline void endBound(boost::beast::tcp_stream& tcp, std::optional<std::chrono::seconds> limit)
{
    if (limit)
        tcp.expires_never();
}

}  // namespace pelk::net
