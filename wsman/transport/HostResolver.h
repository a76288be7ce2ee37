// Name resolution for the transport: IPv4 addresses first, then IPv6.
#pragma once

#include <string_view>
#include <vector>

#include <boost/asio/ip/tcp.hpp>

namespace pelk {

// Every IPv4 address of `host` followed by every IPv6 address, each with `port`
// (a decimal text). Brackets around an IPv6 literal are dropped. Empty when the
// host or the port cannot be resolved.
std::vector<boost::asio::ip::tcp::endpoint> resolveHostByDns(std::string_view host, std::string_view port);

}  // namespace pelk
