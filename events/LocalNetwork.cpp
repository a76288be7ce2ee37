/*
 * Answers questions about the machine's network by reading the system's route and adapter tables
 * and applying fixed rules to them. The choosing functions work only on the tables they are given;
 * the short functions near the end read the live tables and pass them on. The local address takes
 * two steps, from the default route to an interface index and from that index to an adapter.
 */
#include "events/LocalNetwork.h"

#include "platform/PortText.h"

#include <array>
#include <iostream>
#include <string_view>

namespace vantrel {

namespace {

using platform::net::AdapterRecord;
using platform::net::RouteRow;

constexpr std::array<std::string_view, 5> kExcludedAdapterWords = {"Virtual", "Hyper-V", "VPN", "Docker",
                                                                   "vEthernet"};

// Looks for the words anywhere in the description, with upper and lower case told apart; one match
// is enough to leave the adapter out.
bool excludedAdapter(const AdapterRecord& adapter) {
    for (std::string_view word : kExcludedAdapterWords)
        if (adapter.description.find(word) != std::string::npos) return true;
    return false;
}

bool bindableAdapter(const AdapterRecord& adapter) {
    const bool wired = adapter.type == platform::net::kAdapterTypeEthernet;
    const bool wireless = adapter.type == platform::net::kAdapterTypeWireless;
    return adapter.operStatus == platform::net::kAdapterUp && (wired || wireless) && !excludedAdapter(adapter);
}

}  // namespace

std::optional<std::uint32_t> chooseDefaultRouteInterface(const std::vector<RouteRow>& rows) {
    const RouteRow* best = nullptr;
    for (const RouteRow& row : rows) {
        if (row.destination != 0) continue;
        // The strict comparison keeps the earlier row on a tie: metrics 25, 10 and 10 choose the
        // second row.
        if (best == nullptr || row.metric < best->metric) best = &row;
    }
    // Index 0 on the best row gives no result, even if a default route with a larger metric has a
    // usable index.
    if (best == nullptr || best->interfaceIndex == 0) return std::nullopt;
    return best->interfaceIndex;
}

std::optional<std::string> adapterIPv4Address(const std::vector<AdapterRecord>& adapters,
                                              std::uint32_t interfaceIndex) {
    for (const AdapterRecord& adapter : adapters) {
        // A matching adapter without addresses does not end the search; a later record with the
        // same index can still answer.
        if (adapter.interfaceIndex == interfaceIndex && !adapter.addresses.empty()) return adapter.addresses.front();
    }
    return std::nullopt;
}

// The result is empty when no adapter passes the filter, so callers must be ready for that.
std::vector<std::string> selectEventBindAddresses(const std::vector<AdapterRecord>& adapters) {
    std::vector<std::string> addresses;
    for (const AdapterRecord& adapter : adapters) {
        if (!bindableAdapter(adapter)) continue;
        for (const std::string& address : adapter.addresses)
            if (address != "127.0.0.1") addresses.push_back(address);
    }
    return addresses;
}

std::string selectLoopbackAddress(const std::vector<AdapterRecord>& adapters) {
    for (const AdapterRecord& adapter : adapters) {
        if (adapter.type == platform::net::kAdapterTypeLoopback && !adapter.addresses.empty())
            return adapter.addresses.front();
    }
    return "127.0.0.1";
}

std::optional<std::uint32_t> defaultRouteInterface() {
    const auto rows = platform::net::readIPv4Routes();
    // Unreadable routes give the same answer as a table without a default route, and
    // localIPv4Address prints the same message for both.
    if (!rows) return std::nullopt;
    return chooseDefaultRouteInterface(*rows);
}

std::optional<std::string> localIPv4Address() {
    const auto index = defaultRouteInterface();
    if (!index) {
        std::cout << "no default route found" << std::endl;
        return std::nullopt;
    }
    auto address = adapterIPv4Address(platform::net::readIPv4Adapters(), *index);
    if (!address) std::cout << "IPv4 not assigned" << std::endl;
    return address;
}

bool isPortFree(std::uint16_t port) { return platform::net::canBindTcpPort(port); }

std::vector<std::string> listEventBindAddresses() { return selectEventBindAddresses(platform::net::readIPv4Adapters()); }

std::string loopbackAddress() { return selectLoopbackAddress(platform::net::readIPv4Adapters()); }

std::uint16_t parsePortNumber(const char* text) {
    // Tested first because a null pointer cannot be turned into a text. The 0 returned for bad
    // input cannot be mistaken for a port, as valid ones start at 1; probePort relies on this to
    // throw.
    if (text == nullptr) return 0;
    return platform::portFromText(text).value_or(0);
}

}  // namespace vantrel
