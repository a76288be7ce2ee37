// The client side of a SOCKS5 proxy on an open TCP stream: the greeting, the
// CONNECT request for the target and the proxy's reply, each step bounded.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>  // Boost 1.74's awaitable.hpp uses std::exchange without it

#include <boost/asio/awaitable.hpp>

#include "net/Streams.h"

namespace pelk::net {

enum class Socks5Outcome {
    Connected,
    HostNotSendable,  // empty or longer than 255 bytes: nothing was sent
    Refused,          // the proxy answered with a failure code
    Failed,           // the connection broke, timed out, or the proxy spoke something else
};

struct Socks5Result {
    Socks5Outcome outcome;
    std::uint8_t code = 0;  // with Refused: the proxy's reply code
};

// Asks the proxy at the other end of `tcp` for a tunnel to `host`:`port`. With
// a `limit` every write and read gets that long; the stream then carries the
// target's bytes.
boost::asio::awaitable<Socks5Result> socks5Connect(TcpStream& tcp, std::string host, std::uint16_t port,
                                                   std::optional<std::chrono::seconds> limit);

}  // namespace pelk::net
