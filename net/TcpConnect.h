// The TCP connection of the stack: the resolved addresses tried in order, the
// whole attempt bounded by a deadline.
#pragma once

#include <chrono>
#include <optional>
#include <utility>  // Boost 1.74's awaitable.hpp uses std::exchange without it

#include <boost/asio/awaitable.hpp>
#include <boost/system/error_code.hpp>

#include "net/Streams.h"

namespace pelk::net {

// Connects `tcp` to the first of `endpoints` that answers. With a `limit` the
// attempt ends with boost::beast::error::timeout when it passes; without one
// the caller bounds it (by closing the socket).
boost::asio::awaitable<boost::system::error_code> connectTcp(TcpStream& tcp, Endpoints endpoints,
                                                             std::optional<std::chrono::seconds> limit);

}  // namespace pelk::net
