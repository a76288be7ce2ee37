// The rules of the local network helpers on made-up tables, and the two
// helpers that can be checked on the machine itself.
#include "events/LocalNetwork.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <random>

namespace vantrel {
namespace {

using platform::net::AdapterRecord;
using platform::net::RouteRow;
namespace pn = platform::net;

TEST(LocalNetworkTest, PortTexts) {
    struct PortCase {
        const char* text;
        std::uint16_t expected;
    };
    // A relay endpoint's " 80" or "+80" names no port an alert was sent to.
    const PortCase cases[] = {{"8080", 8080}, {"  80", 0}, {"+80", 0}, {"80 ", 0}, {"65535", 65535},
                              {"0", 0},       {"65536", 0}, {"80a", 0}, {"-1", 0}, {"", 0},
                              {"99999999999999999999", 0}};
    for (const PortCase& row : cases) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(parsePortNumber(row.text), row.expected);
    }
    EXPECT_EQ(parsePortNumber(nullptr), 0);
}

TEST(LocalNetworkTest, DefaultRouteHasTheSmallestMetric) {
    EXPECT_EQ(chooseDefaultRouteInterface({{0, 2, 25}, {0x0000A8C0, 5, 1}, {0, 3, 10}}), 3u);
    EXPECT_EQ(chooseDefaultRouteInterface({{0, 2, 10}, {0, 3, 10}}), 2u);
    EXPECT_EQ(chooseDefaultRouteInterface({{0x0000A8C0, 5, 1}}), std::nullopt);
    EXPECT_EQ(chooseDefaultRouteInterface({{0, 0, 1}}), std::nullopt);
}

TEST(LocalNetworkTest, ReadsTheRouteTableText) {
    const std::string text =
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
        "eth0\t00000000\t0100A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
        "eth0\t0000A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n"
        "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t20\t00000000\t0\t0\t0\n";
    const auto rows = pn::parseRouteTable(text, [](const std::string& name) -> std::uint32_t {
        return name == "eth0" ? 2 : 3;
    });
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].destination, 0x0000A8C0u);
    EXPECT_EQ(chooseDefaultRouteInterface(rows), 3u);
}

AdapterRecord adapter(std::uint32_t index, std::uint32_t type, std::string description,
                      std::vector<std::string> addresses, std::uint32_t status = pn::kAdapterUp) {
    return {index, type, status, std::move(description), std::move(addresses)};
}

TEST(LocalNetworkTest, EventBindAddressesKeepRealUpAdapters) {
    const std::vector<AdapterRecord> adapters = {
        adapter(1, pn::kAdapterTypeLoopback, "Virtual lo", {"127.0.0.1"}),
        adapter(2, pn::kAdapterTypeEthernet, "eth0", {"10.1.2.3", "127.0.0.1"}),
        adapter(3, pn::kAdapterTypeWireless, "wlan0", {"192.0.2.7", "192.0.2.8"}),
        adapter(4, pn::kAdapterTypeEthernet, "Hyper-V Adapter", {"172.20.0.1"}),
        adapter(5, pn::kAdapterTypeEthernet, "vEthernet (WSL)", {"172.21.0.1"}),
        adapter(6, pn::kAdapterTypeEthernet, "a virtual one", {"198.51.100.1"}),
        adapter(7, pn::kAdapterTypeEthernet, "eth1", {"203.0.113.9"}, pn::kAdapterDown),
        adapter(8, pn::kAdapterTypeOther, "tun0", {"100.64.0.1"}),
    };
    EXPECT_EQ(selectEventBindAddresses(adapters),
              (std::vector<std::string>{"10.1.2.3", "192.0.2.7", "192.0.2.8", "198.51.100.1"}));
    EXPECT_TRUE(selectEventBindAddresses({adapters[3], adapters[4]}).empty());
}

TEST(LocalNetworkTest, AdapterAndLoopbackAddresses) {
    const std::vector<AdapterRecord> adapters = {
        adapter(2, pn::kAdapterTypeEthernet, "eth0", {}),
        adapter(3, pn::kAdapterTypeEthernet, "eth1", {"10.0.0.5", "10.0.0.6"}),
        adapter(1, pn::kAdapterTypeLoopback, "lo", {"127.0.0.2"}),
    };
    EXPECT_EQ(adapterIPv4Address(adapters, 3), "10.0.0.5");
    EXPECT_EQ(adapterIPv4Address(adapters, 2), std::nullopt);  // only IPv6 there
    EXPECT_EQ(selectLoopbackAddress(adapters), "127.0.0.2");
    EXPECT_EQ(selectLoopbackAddress({adapters[0]}), "127.0.0.1");
}

TEST(LocalNetworkTest, PortTakenOnAllAddressesIsNotFree) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    socklen_t size = sizeof address;
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), size), 0);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    EXPECT_FALSE(isPortFree(ntohs(address.sin_port)));
    ::close(fd);
    EXPECT_EQ(loopbackAddress().rfind("127.", 0), 0u);
}

// A socket closed when the test is done with it.
struct TestSocket {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ~TestSocket() {
        if (fd >= 0) ::close(fd);
    }
};

sockaddr_in ipv4Address(std::uint32_t host, std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(host);
    address.sin_port = htons(port);
    return address;
}

std::uint16_t listenOn(int fd, std::uint32_t host, std::uint16_t port, bool reuse) {
    const int yes = 1;
    if (reuse) ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address = ipv4Address(host, port);
    socklen_t size = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd, 4) != 0) return 0;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    return ntohs(address.sin_port);
}

// A port whose listener has gone, with the connection it accepted closed by
// the listening side first: that side keeps the port in TIME-WAIT for a minute.
// The port lies below the range the system hands out for outgoing connections
// and binds of port 0: there a connection of another program on the machine
// may take a port whose only socket is in TIME-WAIT, and the port would not be
// free when the test looks. Below it only a program that names the port takes
// it, and none names one of these. One that some program holds now is passed.
std::uint16_t portInTimeWait() {
    std::mt19937 pick(std::random_device{}());
    std::uniform_int_distribution<int> band(2000, 4999);
    for (int attempt = 0; attempt < 100; ++attempt) {
        TestSocket listener;
        const auto wanted = static_cast<std::uint16_t>(band(pick));
        if (listenOn(listener.fd, INADDR_LOOPBACK, wanted, true) != wanted) continue;
        TestSocket client;
        sockaddr_in address = ipv4Address(INADDR_LOOPBACK, wanted);
        if (::connect(client.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return 0;
        {
            TestSocket accepted;
            accepted.fd = ::accept(listener.fd, nullptr, nullptr);
        }
        char byte = 0;
        while (::recv(client.fd, &byte, 1, 0) > 0) {
        }
        return wanted;
    }
    return 0;
}

// A connection of an earlier listener lingering in TIME-WAIT leaves the port
// free to listen on again; a socket listening on it (our own listener sets
// address reuse too) keeps it taken.
TEST(LocalNetworkTest, PortHeldByAListenerIsTakenOneInTimeWaitIsFree) {
    const std::uint16_t lingering = portInTimeWait();
    ASSERT_NE(lingering, 0);
    EXPECT_TRUE(isPortFree(lingering));

    struct Holder {
        const char* what;
        std::uint32_t host;
        bool reuse;
    };
    const Holder holders[] = {
        {.what = "all addresses", .host = INADDR_ANY, .reuse = false},
        {.what = "all addresses, address reuse", .host = INADDR_ANY, .reuse = true},
        {.what = "loopback only, address reuse", .host = INADDR_LOOPBACK, .reuse = true},
    };
    for (const Holder& row : holders) {
        SCOPED_TRACE(row.what);
        TestSocket holder;
        const std::uint16_t port = listenOn(holder.fd, row.host, 0, row.reuse);
        ASSERT_NE(port, 0);
        EXPECT_FALSE(isPortFree(port));
    }
    // The lingering connection's own port, now taken by a listener again.
    TestSocket again;
    ASSERT_EQ(listenOn(again.fd, INADDR_ANY, lingering, true), lingering);
    EXPECT_FALSE(isPortFree(lingering));
}

}  // namespace
}  // namespace vantrel
