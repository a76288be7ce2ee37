// The server side of SOCKS5 (RFC 1928) as the relay's local listener speaks it:
// no authentication, CONNECT only, and the texts of the requested address.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::vesk {

enum Socks5Reply : std::uint8_t {
    kSocksSucceeded = 0,
    kSocksGeneralFailure = 1,
    kSocksNotAllowed = 2,
    kSocksHostUnreachable = 4,
    kSocksConnectionRefused = 5,
    kSocksCommandNotSupported = 7,
    kSocksAddressNotSupported = 8,
};

enum Socks5AddressType : std::uint8_t { kSocksIpv4 = 1, kSocksDomain = 3, kSocksIpv6 = 4 };

// The text of a requested address; nothing for a domain name that could not be
// a host name (so it can never smuggle bytes into the CONNECT request).
std::optional<std::string> socks5AddressText(std::uint8_t type, const std::vector<std::uint8_t>& bytes);

// Success names the bound address as a domain name (the requested host), the
// form the console's SOCKS5 client expects. A failure carries an IPv4 zero
// address, so a client that only checks the address type still sees it fail.
std::vector<std::uint8_t> socks5Reply(Socks5Reply code, const std::string& host, std::uint16_t port);

}  // namespace platform::vesk
