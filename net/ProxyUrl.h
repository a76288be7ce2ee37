// The -x proxy URL: "socks5://host:port" or "socks5h://host:port".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelk::net {

struct ProxyAddress {
    std::string host;  // an IPv6 literal without its brackets
    std::string port;  // as written; resolving it checks it
};

// The proxy's host and port; nothing when the scheme is not socks5 or socks5h
// (any case) or the text is not scheme://host:port.
std::optional<ProxyAddress> parseProxyUrl(std::string_view url);

}  // namespace pelk::net
