/*
 * Builds and reads the byte messages of a SOCKS5 client; sending, receiving and buffering stay
 * with the caller. A connection goes through the method check, the CONNECT request and then reply
 * parsing, repeated on a growing buffer while the state is NeedMore. Nothing is kept between
 * calls, so each parse starts again at the first byte.
 */
#include "wsman/transport/Socks5.h"

#include <arpa/inet.h>

#include <array>
#include <string>

namespace pelk {
namespace {

constexpr std::uint8_t kVersion = 0x05;
constexpr std::uint8_t kConnect = 0x01;
constexpr std::uint8_t kAddressIpv4 = 0x01;
constexpr std::uint8_t kAddressDomain = 0x03;
constexpr std::uint8_t kAddressIpv6 = 0x04;

std::string_view withoutBrackets(std::string_view host)
{
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        return host.substr(1, host.size() - 2);
    return host;
}

}  // namespace

bool socks5MethodAccepted(std::span<const std::uint8_t> reply)
{
    return reply.size() == 2 && reply[0] == kVersion && reply[1] == 0x00;
}

std::optional<std::vector<std::uint8_t>> buildSocks5ConnectRequest(std::string_view host, std::uint16_t port)
{
    // inet_pton needs a terminated string, which a string_view does not promise, hence the copy.
    const std::string name(withoutBrackets(host));
    // The domain form carries its length in one byte, so 255 is the limit. Brackets are already
    // gone, so "[]" counts as empty.
    if (name.empty() || name.size() > 255)
        return std::nullopt;
    // Room for the longest request up front (version, command, reserved, type,
    // length, 255-byte name, port): one allocation for every address form.
    std::vector<std::uint8_t> request;
    request.reserve(3 + 2 + 255 + 2);
    request.assign({kVersion, kConnect, 0x00});
    std::array<std::uint8_t, 16> address{};
    if (inet_pton(AF_INET, name.c_str(), address.data()) == 1) {
        request.push_back(kAddressIpv4);
        request.insert(request.end(), address.begin(), address.begin() + 4);
    } else if (inet_pton(AF_INET6, name.c_str(), address.data()) == 1) {
        request.push_back(kAddressIpv6);
        request.insert(request.end(), address.begin(), address.end());
    } else {
        request.push_back(kAddressDomain);
        request.push_back(static_cast<std::uint8_t>(name.size()));
        request.insert(request.end(), name.begin(), name.end());
    }
    // High byte first: port 443 (0x01BB) goes out as 0x01, 0xBB.
    request.push_back(static_cast<std::uint8_t>(port >> 8));
    request.push_back(static_cast<std::uint8_t>(port & 0xff));
    return request;
}

Socks5Reply parseSocks5Reply(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < 4)
        return {Socks5ReplyState::NeedMore, 4, 0};
    if (bytes[0] != kVersion || bytes[2] != 0x00)
        return {Socks5ReplyState::Malformed, 0, bytes[1]};
    // Decided before the address is looked at, so a refusal cut short after four bytes is still
    // reported.
    if (bytes[1] != 0x00)
        return {Socks5ReplyState::Refused, 0, bytes[1]};
    std::size_t size = 0;
    switch (bytes[3]) {
    case kAddressIpv4:
        size = 4 + 4 + 2;
        break;
    case kAddressIpv6:
        size = 4 + 16 + 2;
        break;
    case kAddressDomain:
        if (bytes.size() < 5)
            return {Socks5ReplyState::NeedMore, 5, 0};
        // The fifth byte is the name length: 9 gives 5 + 9 + 2 = 16 bytes in all.
        size = 5 + bytes[4] + 2;
        break;
    default:
        return {Socks5ReplyState::Malformed, 0, 0};
    }
    if (bytes.size() < size)
        return {Socks5ReplyState::NeedMore, size, 0};
    return {Socks5ReplyState::Succeeded, size, 0};
}

}  // namespace pelk
