// The SOCKS5 wire format (RFC 1928, no authentication, CONNECT) for both ends:
// the client's greeting, request and the reading of the proxy's reply, and the
// server's reading of a requested address and its reply. Kept apart from the
// socket so that every form can be tested.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pelk::net {

enum Socks5ReplyCode : std::uint8_t {
    kSocksSucceeded = 0,
    kSocksGeneralFailure = 1,
    kSocksNotAllowed = 2,
    kSocksHostUnreachable = 4,
    kSocksConnectionRefused = 5,
    kSocksCommandNotSupported = 7,
    kSocksAddressNotSupported = 8,
};

enum Socks5AddressType : std::uint8_t { kSocksIpv4 = 1, kSocksDomain = 3, kSocksIpv6 = 4 };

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

// Server side: the text of a requested address; nothing for a domain name that
// could not be a host name (so it can never smuggle bytes into a request built from it).
std::optional<std::string> socks5AddressText(std::uint8_t type, const std::vector<std::uint8_t>& bytes);

// Server side: success names the bound address as a domain name (the requested
// host), the form our own client reads. A failure carries an IPv4 zero address,
// so a client that only checks the address type still sees it fail.
std::vector<std::uint8_t> buildSocks5Reply(Socks5ReplyCode code, const std::string& host, std::uint16_t port);

}  // namespace pelk::net
