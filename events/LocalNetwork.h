// What the event sink and discovery ask about the local machine's network:
// the interface of the IPv4 default route and its address, whether a TCP port
// is still free, the addresses the event sink binds to, the loopback address,
// and the port-text parser. The rules (route choice, adapter filters, address
// order) are pure functions of the tables, so they can be tried on any table.
#pragma once

#include "platform/net/NetworkTables.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

// Among the default routes (destination 0.0.0.0) the one with the smallest
// metric, the earlier row on a tie; none without one or for index 0.
std::optional<std::uint32_t> chooseDefaultRouteInterface(const std::vector<platform::net::RouteRow>& rows);
// The first IPv4 address of the adapter with `interfaceIndex`.
std::optional<std::string> adapterIPv4Address(const std::vector<platform::net::AdapterRecord>& adapters,
                                              std::uint32_t interfaceIndex);
// Addresses of the up Ethernet and Wi-Fi adapters whose description names no
// virtual, Hyper-V, VPN or Docker adapter, in adapter then address order,
// without 127.0.0.1; duplicates stay.
std::vector<std::string> selectEventBindAddresses(const std::vector<platform::net::AdapterRecord>& adapters);
// The first address of the first loopback adapter that has one, else "127.0.0.1".
std::string selectLoopbackAddress(const std::vector<platform::net::AdapterRecord>& adapters);

// The same rules on the running system's tables.
std::optional<std::uint32_t> defaultRouteInterface();
// Prints "no default route found" or "IPv4 not assigned" on standard output
// when there is no address to give.
std::optional<std::string> localIPv4Address();
bool isPortFree(std::uint16_t port);
std::vector<std::string> listEventBindAddresses();
std::string loopbackAddress();

// A port text (platform::portFromText: digits only, 1 to 65535) as its
// number; 0 for anything else, a null or empty text included.
std::uint16_t parsePortNumber(const char* text);

}  // namespace vantrel
