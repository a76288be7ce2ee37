/*
 * Splits a proxy URL into host and port by two separate sets of rules. parseTunnelProxyUrl takes
 * only a lower-case socks5h scheme, turns the port into a number and leaves a message in `reason`
 * when it refuses; its checks run from the scheme inwards, and splitAuthority relies on them for a
 * non-empty text. parseProxyUrl takes the scheme in any case, keeps the port as text and refuses
 * without a message. Both work on views into the caller's text and copy host and port into the
 * result.
 */
#include "net/ProxyUrl.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>

namespace pelk::net {
namespace {

// tolower is undefined for negative values other than EOF, which a plain char above 0x7F can hold,
// hence the cast to unsigned char.
std::string lowered(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// strtol's reading: leading blanks, one sign, the digits up to the first
// other character. Nothing without digits or beyond a 32-bit int.
std::optional<long> portValue(const std::string& text)
{
    // strtol sets errno on overflow but does not clear it on success, so a stale ERANGE would
    // otherwise refuse a good port.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || errno == ERANGE || value < INT_MIN || value > INT_MAX)
        return std::nullopt;
    return value;
}

// Host and port text of the authority; nothing when refused, with `reason`.
std::optional<std::pair<std::string_view, std::string_view>> splitAuthority(std::string_view rest,
                                                                           std::string& reason)
{
    if (rest.front() == '[') {
        const std::size_t close = rest.find(']');
        if (close == std::string_view::npos) {
            reason = "Unterminated IPv6 literal";
            return std::nullopt;
        }
        if (close + 1 >= rest.size() || rest[close + 1] != ':') {
            reason = "Missing port after IPv6";
            return std::nullopt;
        }
        // For "[::1]:1080" the bracket closes at 4: the host is the 3 characters from 1, "::1",
        // and the port starts at 6, "1080".
        return std::pair{rest.substr(1, close - 1), rest.substr(close + 2)};
    }
    const std::size_t colon = rest.find(':');
    if (colon == std::string_view::npos) {
        reason = "Missing port in proxy URL";
        return std::nullopt;
    }
    return std::pair{rest.substr(0, colon), rest.substr(colon + 1)};
}

}  // namespace

std::optional<TunnelProxy> parseTunnelProxyUrl(std::string_view url, std::string& reason)
{
    const std::size_t sep = url.find("://");
    if (sep == std::string_view::npos) {
        reason = "Invalid proxy URL format (missing scheme): " + std::string(url);
        return std::nullopt;
    }
    if (url.substr(0, sep) != "socks5h") {
        reason = "Unsupported proxy scheme: " + std::string(url.substr(0, sep));
        return std::nullopt;
    }
    const std::string_view rest = url.substr(sep + 3);
    if (rest.empty()) {
        reason = "Invalid proxy URL (missing host)";
        return std::nullopt;
    }
    // Looked for before the split, because in "user:pw@host:1080" the first colon belongs to the
    // credentials.
    if (rest.find('@') != std::string_view::npos) {
        reason = "Proxy credentials not supported";
        return std::nullopt;
    }
    if (rest.find_first_of("/?#") != std::string_view::npos) {
        reason = "Proxy URL path/query/fragment not supported";
        return std::nullopt;
    }
    const auto authority = splitAuthority(rest, reason);
    if (!authority)
        return std::nullopt;
    const auto [host, portText] = *authority;
    if (host.empty() || portText.empty()) {
        reason = "Empty host or port in proxy URL";
        return std::nullopt;
    }
    const std::optional<long> port = portValue(std::string(portText));
    if (!port) {
        reason = "Invalid proxy port: " + std::string(portText);
        return std::nullopt;
    }
    // These limits make the cast to 16 bits below lossless; 70000 would otherwise turn into 4464.
    if (*port < 1 || *port > 65535) {
        reason = "Invalid proxy port: " + std::to_string(*port);
        return std::nullopt;
    }
    return TunnelProxy{std::string(host), static_cast<std::uint16_t>(*port)};
}

std::optional<ProxyAddress> parseProxyUrl(std::string_view url)
{
    const std::size_t sep = url.find("://");
    if (sep == std::string_view::npos)
        return std::nullopt;
    const std::string scheme = lowered(url.substr(0, sep));
    if (scheme != "socks5" && scheme != "socks5h")
        return std::nullopt;
    std::string_view rest = url.substr(sep + 3);
    std::string_view host;
    if (!rest.empty() && rest.front() == '[') {
        const std::size_t close = rest.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        host = rest.substr(1, close - 1);
        rest.remove_prefix(close + 1);
        if (rest.empty() || rest.front() != ':')
            return std::nullopt;
    } else {
        const std::size_t colon = rest.find(':');
        if (colon == std::string_view::npos)
            return std::nullopt;
        host = rest.substr(0, colon);
        // Leaves `rest` at the colon, as the bracket branch does, so one step below drops it for
        // both.
        rest.remove_prefix(colon);
    }
    rest.remove_prefix(1);  // the ':'
    // Refusing a second colon catches an IPv6 literal without brackets: "fe80::1:1080" splits into
    // "fe80" and ":1:1080".
    if (host.empty() || rest.empty() || rest.find(':') != std::string_view::npos)
        return std::nullopt;
    return ProxyAddress{std::string(host), std::string(rest)};
}

}  // namespace pelk::net
