// Name resolution for every connection of the stack: IPv4 addresses first,
// then IPv6, so that a dual-stack name reaches the IPv4 listener most systems
// of this kind have.
#pragma once

#include <string>
#include <string_view>
#include <utility>  // Boost 1.74's awaitable.hpp uses std::exchange without it

#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/system/error_code.hpp>

#include "net/Streams.h"

namespace pelk::net {

struct Resolved {
    Endpoints endpoints;              // every IPv4 address, then every IPv6 one, each once
    boost::system::error_code error;  // why the list is empty; operation_aborted when cancelled
};

// The addresses of `host` with `port` (a decimal text). Brackets around an IPv6
// literal are dropped. Empty when the host or the port cannot be resolved.
// Cancelling `resolver` ends it at once.
boost::asio::awaitable<Resolved> resolveHost(boost::asio::ip::tcp::resolver& resolver, std::string host,
                                             std::string port);

// The same, run to its end on `io` for a synchronous caller.
Endpoints resolveHostByDns(boost::asio::io_context& io, std::string_view host, std::string_view port);

}  // namespace pelk::net
