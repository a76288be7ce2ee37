/*
 * Turns the address bytes of a SOCKS5 request into text and builds the bytes of the reply. Both
 * directions are plain functions without state; input that does not fit gives no text, or a
 * failure reply.
 */
#include "platform/vesk/Socks5Codec.h"

#include <arpa/inet.h>

#include <algorithm>

namespace platform::vesk {
namespace {

bool isHostNameByte(std::uint8_t byte) {
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
           byte == '-' || byte == '.' || byte == ':' || byte == '[' || byte == ']' || byte == '_';
}

// inet_ntop reads 4 or 16 bytes by family and is told no length, so the caller checks the size
// first.
std::optional<std::string> numericText(int family, const std::vector<std::uint8_t>& bytes) {
    char text[INET6_ADDRSTRLEN] = {};
    if (inet_ntop(family, bytes.data(), text, sizeof text) == nullptr) return std::nullopt;
    return std::string(text);
}

}  // namespace

std::optional<std::string> socks5AddressText(std::uint8_t type, const std::vector<std::uint8_t>& bytes) {
    switch (type) {
    case kSocksIpv4:
        if (bytes.size() != 4) return std::nullopt;
        return numericText(AF_INET, bytes);
    case kSocksIpv6:
        if (bytes.size() != 16) return std::nullopt;
        return numericText(AF_INET6, bytes);
    case kSocksDomain:
        // all_of is true for an empty range, so an empty name is refused separately.
        if (bytes.empty() || !std::all_of(bytes.begin(), bytes.end(), isHostNameByte)) return std::nullopt;
        return std::string(bytes.begin(), bytes.end());
    default:
        return std::nullopt;
    }
}

std::vector<std::uint8_t> socks5Reply(Socks5Reply code, const std::string& host, std::uint16_t port) {
    // The length must fit one byte, so success for an empty or over-long host turns into
    // kSocksGeneralFailure.
    if (code != kSocksSucceeded || host.empty() || host.size() > 255) {
        std::uint8_t failure = code == kSocksSucceeded ? kSocksGeneralFailure : code;
        return {5, failure, 0, kSocksIpv4, 0, 0, 0, 0, 0, 0};
    }
    // Host "nas" and port 443 give 5, 0, 0, 3, 3, n, a, s, 1, 187.
    std::vector<std::uint8_t> reply{5, kSocksSucceeded, 0, kSocksDomain, static_cast<std::uint8_t>(host.size())};
    reply.insert(reply.end(), host.begin(), host.end());
    reply.push_back(static_cast<std::uint8_t>(port >> 8));
    reply.push_back(static_cast<std::uint8_t>(port & 0xFF));
    return reply;
}

}  // namespace platform::vesk
