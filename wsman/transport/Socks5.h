// The SOCKS5 client exchange (RFC 1928, no authentication, CONNECT): the bytes
// sent and the reading of the proxy's replies, kept apart from the socket so
// that every reply form can be tested.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace pelk {

// Version 5, one method offered: no authentication.
inline constexpr std::uint8_t kSocks5Greeting[] = {0x05, 0x01, 0x00};

// True when the method choice (two bytes) is version 5 with "no authentication".
bool socks5MethodAccepted(std::span<const std::uint8_t> reply);

// CONNECT to `host` (brackets around an IPv6 literal are dropped): an IPv4 or
// IPv6 literal goes as an address, any other text as a domain name. Nothing when
// the host is empty or longer than 255 bytes.
std::optional<std::vector<std::uint8_t>> buildSocks5ConnectRequest(std::string_view host, std::uint16_t port);

enum class Socks5ReplyState { NeedMore, Succeeded, Refused, Malformed };

struct Socks5Reply {
    Socks5ReplyState state;
    std::size_t size;     // with NeedMore and Succeeded: the reply's whole length once known
    std::uint8_t code;    // the proxy's reply code (0 succeeded)
};

// Reads a CONNECT reply from the bytes received so far. Accepts the bound address
// as IPv4, domain name or IPv6. Needs at least 4 bytes to say anything.
Socks5Reply parseSocks5Reply(std::span<const std::uint8_t> bytes);

}  // namespace pelk
