/*
 * Builds and reads SOCKS5 messages purely in memory; moving the bytes is left to the caller.
 * Requests and replies share one layout: version, a command or reply code, a zero byte, the
 * address type, the address and the port. No state is kept between calls, so parseSocks5Reply has
 * to be given the reply from its first byte each time.
 */
#include "net/Socks5Wire.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>

#include "net/HostText.h"

namespace pelk::net {
namespace {

constexpr std::uint8_t kVersion = 0x05;
constexpr std::uint8_t kConnect = 0x01;

// High byte first: port 1080 is 0x0438 and goes out as 0x04, 0x38.
void appendPort(std::vector<std::uint8_t>& bytes, std::uint16_t port)
{
    bytes.push_back(static_cast<std::uint8_t>(port >> 8));
    bytes.push_back(static_cast<std::uint8_t>(port & 0xff));
}

// Colons and brackets are let through so that an IPv6 literal sent as a domain name passes.
bool isHostNameByte(std::uint8_t byte)
{
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
           byte == '-' || byte == '.' || byte == ':' || byte == '[' || byte == ']' || byte == '_';
}

std::optional<std::string> numericText(int family, const std::vector<std::uint8_t>& bytes)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (inet_ntop(family, bytes.data(), text, sizeof text) == nullptr)
        return std::nullopt;
    return std::string(text);
}

}  // namespace

bool socks5MethodAccepted(std::span<const std::uint8_t> reply)
{
    return reply.size() == 2 && reply[0] == kVersion && reply[1] == 0x00;
}

std::optional<std::vector<std::uint8_t>> buildSocks5ConnectRequest(std::string_view host, std::uint16_t port)
{
    const std::string name(withoutBrackets(host));
    if (name.empty() || name.size() > 255)
        return std::nullopt;
    // Room for the longest request up front (version, command, reserved, type,
    // length, 255-byte name, port): one allocation for every address form.
    std::vector<std::uint8_t> request;
    request.reserve(3 + 2 + 255 + 2);
    request.assign({kVersion, kConnect, 0x00});
    std::array<std::uint8_t, 16> address{};
    // inet_pton returns 1 only when the whole text is a literal of that family, so a host name
    // falls through both tests. The two forms share the 16-byte array, of which IPv4 fills only
    // the first 4 bytes.
    if (inet_pton(AF_INET, name.c_str(), address.data()) == 1) {
        request.push_back(kSocksIpv4);
        request.insert(request.end(), address.begin(), address.begin() + 4);
    } else if (inet_pton(AF_INET6, name.c_str(), address.data()) == 1) {
        request.push_back(kSocksIpv6);
        request.insert(request.end(), address.begin(), address.end());
    } else {
        request.push_back(kSocksDomain);
        // Fits in one byte because longer names were refused above.
        request.push_back(static_cast<std::uint8_t>(name.size()));
        request.insert(request.end(), name.begin(), name.end());
    }
    appendPort(request, port);
    return request;
}

Socks5Reply parseSocks5Reply(std::span<const std::uint8_t> bytes)
{
    // The size given is the total to have, not what is still missing.
    if (bytes.size() < 4)
        return {Socks5ReplyState::NeedMore, 4, 0};
    if (bytes[0] != kVersion || bytes[2] != 0x00)
        return {Socks5ReplyState::Malformed, 0, bytes[1]};
    // Decided on the header alone, without waiting for the address behind it.
    if (bytes[1] != kSocksSucceeded)
        return {Socks5ReplyState::Refused, 0, bytes[1]};
    std::size_t size = 0;
    switch (bytes[3]) {
    case kSocksIpv4:
        size = 4 + 4 + 2;
        break;
    case kSocksIpv6:
        size = 4 + 16 + 2;
        break;
    case kSocksDomain:
        if (bytes.size() < 5)
            return {Socks5ReplyState::NeedMore, 5, 0};
        // Five bytes up to and including the length, then the name and the port: a 9-byte name
        // makes 5 + 9 + 2 = 16.
        size = 5 + bytes[4] + 2;
        break;
    default:
        return {Socks5ReplyState::Malformed, 0, 0};
    }
    if (bytes.size() < size)
        return {Socks5ReplyState::NeedMore, size, 0};
    return {Socks5ReplyState::Succeeded, size, 0};
}

std::optional<std::string> socks5AddressText(std::uint8_t type, const std::vector<std::uint8_t>& bytes)
{
    switch (type) {
    case kSocksIpv4:
        if (bytes.size() != 4)
            return std::nullopt;
        return numericText(AF_INET, bytes);
    case kSocksIpv6:
        if (bytes.size() != 16)
            return std::nullopt;
        return numericText(AF_INET6, bytes);
    case kSocksDomain:
        // all_of is true for an empty range, so the empty name needs its own test.
        if (bytes.empty() || !std::all_of(bytes.begin(), bytes.end(), isHostNameByte))
            return std::nullopt;
        return std::string(bytes.begin(), bytes.end());
    default:
        return std::nullopt;
    }
}

std::vector<std::uint8_t> buildSocks5Reply(Socks5ReplyCode code, const std::string& host, std::uint16_t port)
{
    // A success whose host is empty or too long for the one length byte is turned into a general
    // failure, as it could not be written as a domain name.
    if (code != kSocksSucceeded || host.empty() || host.size() > 255) {
        const std::uint8_t failure = code == kSocksSucceeded ? kSocksGeneralFailure : code;
        return {kVersion, failure, 0, kSocksIpv4, 0, 0, 0, 0, 0, 0};
    }
    std::vector<std::uint8_t> reply{kVersion, kSocksSucceeded, 0, kSocksDomain, static_cast<std::uint8_t>(host.size())};
    reply.insert(reply.end(), host.begin(), host.end());
    appendPort(reply, port);
    return reply;
}

}  // namespace pelk::net
