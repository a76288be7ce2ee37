// The local machine's IPv4 routing table and network adapters as plain
// records, read from /proc/net/route, getifaddrs and /sys/class/net, in the
// shape the IP Helper tables give them: the rules that choose among them live
// with their callers. Every read failure is an empty result.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::net {

// One row of the IPv4 forwarding table, in table order.
struct RouteRow {
    std::uint32_t destination = 0;  // network order, as the table holds it
    std::uint32_t interfaceIndex = 0;
    std::uint32_t metric = 0;
};

// Interface types of the adapter list.
inline constexpr std::uint32_t kAdapterTypeOther = 1;
inline constexpr std::uint32_t kAdapterTypeEthernet = 6;
inline constexpr std::uint32_t kAdapterTypeLoopback = 24;
inline constexpr std::uint32_t kAdapterTypeWireless = 71;
inline constexpr std::uint32_t kAdapterUp = 1;
inline constexpr std::uint32_t kAdapterDown = 2;

struct AdapterRecord {
    std::uint32_t interfaceIndex = 0;
    std::uint32_t type = kAdapterTypeOther;
    std::uint32_t operStatus = kAdapterDown;
    // The interface name; a software interface without a device behind it
    // (bridge, veth, tunnel, container network) reads "Virtual <name>".
    std::string description;
    // The adapter's IPv4 unicast addresses, dotted, in the system's order.
    std::vector<std::string> addresses;
};

// Rows of /proc/net/route text (a header line, then one interface name,
// hex destination, gateway, flags, refcount, use and metric per line);
// `indexOf` turns an interface name into its index (0: unknown).
std::vector<RouteRow> parseRouteTable(const std::string& text, std::uint32_t (*indexOf)(const std::string& name));

// The running system's forwarding table; nullopt when it cannot be read.
std::optional<std::vector<RouteRow>> readIPv4Routes();

// The running system's adapters with their IPv4 addresses, in index order.
std::vector<AdapterRecord> readIPv4Adapters();

// True when an IPv4 TCP socket can be bound to `port` on every address, with
// address reuse as a listener has it: taken while a socket listens on the port
// (or is bound to it without reuse), free while only connections of an ended
// listener linger there in TIME-WAIT.
bool canBindTcpPort(std::uint16_t port);

}  // namespace platform::net
