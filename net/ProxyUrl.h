// Proxy URLs: the -x proxy of the WS-Man transport ("socks5://host:port" or
// "socks5h://host:port") and the stricter proxy of an SSH tunnel, which only
// ever names a local SOCKS5 port that resolves names itself.
#pragma once

#include <cstdint>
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

struct TunnelProxy {
    std::string host;  // an IPv6 literal without its brackets
    std::uint16_t port = 0;
};

// The proxy of an SSH tunnel: "socks5h://host:port" or "socks5h://[v6]:port",
// no user information, path, query or fragment, a port from 1 to 65535 read
// as strtol reads it. Nothing when refused; `reason` then says why (one line
// without its line end).
std::optional<TunnelProxy> parseTunnelProxyUrl(std::string_view url, std::string& reason);

}  // namespace pelk::net
