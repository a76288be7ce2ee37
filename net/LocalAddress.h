// The address of this computer as the managed system sees it: the local
// address of a socket connected towards the managed system.
#pragma once

#include <optional>
#include <string>

namespace pelk::net {

// The dotted IPv4 (or bare IPv6) text of the local end of a datagram socket
// connected to `host`:`port`; nothing when the host cannot be resolved or
// reached. No packet is sent.
std::optional<std::string> localAddressTowards(const std::string& host, const std::string& port);

}  // namespace pelk::net
