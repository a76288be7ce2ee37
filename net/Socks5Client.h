// The client side of a SOCKS5 proxy on an open TCP stream: the greeting, the
// CONNECT request for the target and the proxy's reply, each step bounded.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>  // Boost 1.74's awaitable.hpp uses std::exchange without it

#include <boost/asio/awaitable.hpp>
#include <boost/system/error_code.hpp>

#include "net/Streams.h"

namespace pelk::net {

enum class Socks5Outcome {
    Connected,
    HostNotSendable,  // empty or longer than 255 bytes: nothing was sent
    Refused,          // the proxy answered with a failure code
    Failed,           // the connection broke, timed out, or the proxy spoke something else
};

// The step at which an exchange that did not connect stopped, so that a
// caller can say exactly what went wrong.
enum class Socks5Step {
    None,              // connected
    SendGreeting,
    ReadGreeting,
    GreetingRefused,   // not version 5 with "no authentication": `code` the method a
                       // SOCKS5 proxy chose instead (0xFF: none), 0 for another version
    HostTooLong,       // nothing was sent
    SendRequest,
    ReadReplyHeader,
    ReplyVersion,      // the reply is not version 5
    ReplyCode,         // the proxy refused: `code`
    ReadDomainLength,
    AddressType,       // a bound address of unknown type: `code`
    ReadAddress,
    ReadPort,
};

struct Socks5Result {
    Socks5Outcome outcome;
    std::uint8_t code = 0;  // with Refused: the proxy's reply code; with AddressType: the type
    Socks5Step step = Socks5Step::None;
    boost::system::error_code error{};  // of the failed write or read
};

// Asks the proxy at the other end of `tcp` for a tunnel to `host`:`port`. With
// a `limit` every write and read gets that long; the stream then carries the
// target's bytes.
boost::asio::awaitable<Socks5Result> socks5Connect(TcpStream& tcp, std::string host, std::uint16_t port,
                                                   std::optional<std::chrono::seconds> limit);

// Whether the proxy turned the target away by its rules ("not allowed"): it
// answered, and every later attempt would get the same answer, unlike a
// target it could not reach (which a sleeping system may explain).
bool refusedByRule(const Socks5Result& result);

// Whether the proxy itself failed before it took the request: it broke off,
// fell silent, refused the one method offered (no authentication) or did not
// speak SOCKS5. The proxy, not the target, is what did not answer, and no wait
// for a sleeping target changes that.
bool proxyFailedItself(const Socks5Result& result);

// Whether the proxy answered as SOCKS5 but wants a login (or no method we
// offer), which this client does not give.
bool proxyWantsAuthentication(const Socks5Result& result);

// What the user is told when the cloud relay (its local SOCKS5 port answers
// for the relay server) refuses the target `host`:`port`.
std::string relayRefusalText(const std::string& host, std::uint16_t port);

// Whether the cloud relay's local port says the relay itself failed: it
// answers a general failure when its relay server could not be connected to,
// failed TLS or broke off the tunnel request, and "host unreachable" when the
// relay server answered that it could not reach the target.
bool relayFailedItself(const Socks5Result& result);

// What the user is told then.
std::string relayFailureText();

}  // namespace pelk::net
