/*
 * Turns what the kernel reports about routes and interfaces into plain records, and probes a port
 * by binding it. Route text is parsed apart from reading it, with the name-to-index step passed
 * in, so the parser works on any text. Adapters are gathered by merging the getifaddrs entries of
 * one interface under its index, with type and description looked up in sysfs the first time that
 * index appears.
 */
#include "platform/net/NetworkTables.h"

#include <arpa/inet.h>
#include <filesystem>
#include <fstream>
#include <ifaddrs.h>
#include <map>
#include <memory>
#include <net/if.h>
#include <net/if_arp.h>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::net {

namespace {

const std::filesystem::path kSysNet = "/sys/class/net";

std::uint32_t systemIndexOf(const std::string& name) { return if_nametoindex(name.c_str()); }

// A file that cannot be opened or is empty gives an empty string, which adapterType matches to no
// hardware number and so reports as "other".
std::string readSysNetLine(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

std::uint32_t adapterType(const std::string& name) {
    const std::string hardware = readSysNetLine(kSysNet / name / "type");
    if (hardware == std::to_string(ARPHRD_LOOPBACK)) return kAdapterTypeLoopback;
    if (hardware != std::to_string(ARPHRD_ETHER)) return kAdapterTypeOther;
    std::error_code ignored;
    // Wi-Fi interfaces carry the Ethernet hardware number too, so only these sysfs entries tell
    // them apart.
    const bool wireless = std::filesystem::exists(kSysNet / name / "wireless", ignored) ||
                          std::filesystem::exists(kSysNet / name / "phy80211", ignored);
    return wireless ? kAdapterTypeWireless : kAdapterTypeEthernet;
}

std::string adapterDescription(const std::string& name) {
    std::error_code ignored;
    return std::filesystem::exists(kSysNet / name / "device", ignored) ? name : "Virtual " + name;
}

struct AdapterListDeleter {
    void operator()(ifaddrs* list) const { freeifaddrs(list); }
};

}  // namespace

std::vector<RouteRow> parseRouteTable(const std::string& text, std::uint32_t (*indexOf)(const std::string& name)) {
    std::vector<RouteRow> rows;
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);  // the header
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string name, destination, gateway, flags, refCount, use, metric;
        // A line with fewer than seven fields is skipped; further columns are ignored.
        if (!(fields >> name >> destination >> gateway >> flags >> refCount >> use >> metric)) continue;
        try {
            RouteRow row;
            row.destination = static_cast<std::uint32_t>(std::stoul(destination, nullptr, 16));
            row.metric = static_cast<std::uint32_t>(std::stoul(metric, nullptr, 10));
            row.interfaceIndex = indexOf(name);
            rows.push_back(row);
        } catch (const std::exception&) {
            continue;
        }
    }
    return rows;
}

std::optional<std::vector<RouteRow>> readIPv4Routes() {
    std::ifstream file("/proc/net/route");
    if (!file) return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    return parseRouteTable(text.str(), systemIndexOf);
}

std::vector<AdapterRecord> readIPv4Adapters() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return {};
    std::unique_ptr<ifaddrs, AdapterListDeleter> owner(list);
    // getifaddrs gives an entry per address, so one interface can appear several times; the
    // ordered map joins them and yields the index order.
    std::map<std::uint32_t, AdapterRecord> adapters;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        const std::uint32_t index = if_nametoindex(entry->ifa_name);
        // The interface may have gone since the list was taken.
        if (index == 0) continue;
        auto [found, added] = adapters.try_emplace(index);
        AdapterRecord& adapter = found->second;
        if (added) {
            adapter.interfaceIndex = index;
            adapter.type = adapterType(entry->ifa_name);
            adapter.description = adapterDescription(entry->ifa_name);
        }
        // Status starts as down and is only ever raised, so one entry that is both up and running
        // is enough.
        if ((entry->ifa_flags & IFF_UP) != 0 && (entry->ifa_flags & IFF_RUNNING) != 0) adapter.operStatus = kAdapterUp;
        // Skipped after the record was made, so an adapter without an IPv4 address is still
        // listed, with no addresses.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr) adapter.addresses.push_back(text);
    }
    std::vector<AdapterRecord> records;
    for (auto& [index, adapter] : adapters) records.push_back(std::move(adapter));
    return records;
}

bool canBindTcpPort(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    // As the listener itself binds: a connection of an earlier listener that
    // lingers in TIME-WAIT does not hold the port, a socket listening on it does.
    const int reuse = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    // Any bind failure counts as not bindable, including a missing right to a privileged port.
    // Port 0 asks the system for a free port, so it says nothing about a particular one. The
    // socket is closed again, so the port is not reserved for the caller.
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

}  // namespace platform::net
