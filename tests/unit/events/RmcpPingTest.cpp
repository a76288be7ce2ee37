// The presence ping against a scripted responder on loopback: what it sends,
// and what each kind of reply (or none) gives.
#include "platform/net/RmcpPing.h"
#include "platform/net/RmcpPingHub.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::net::sendRMCPPresencePing;
using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

// A pong as an ASF responder sends it, with byte 3 and byte 21 chosen.
Bytes pong(std::uint8_t messageClass, std::uint8_t interactions, std::size_t size = 28) {
    const std::uint8_t head[] = {0x06, 0x00, 0xFF, messageClass, 0x00, 0x00, 0x11, 0xBE, 0x40, 0x00, 0x00,
                                 0x10, 0x00, 0x00, 0x11, 0xBE, 0x00, 0x00, 0x00, 0x00, 0x01, interactions};
    Bytes reply(std::max(size, sizeof head), 0x00);
    for (std::size_t i = 0; i < sizeof head; ++i) reply[i] = head[i];
    reply.resize(size);
    return reply;
}

// A UDP socket on a loopback address that takes one datagram and answers it
// with `reply` (nothing when it is empty); what it received is kept. With
// `replyFrom` the answer leaves from another socket on that IPv4 address.
class PingResponder {
public:
    PingResponder(int family, const std::string& address, std::uint16_t port, Bytes reply,
                  std::optional<std::string> replyFrom = std::nullopt)
        : fd_(::socket(family, SOCK_DGRAM, 0)), reply_(std::move(reply)) {
        if (replyFrom) {
            replyFd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
            sockaddr_in other{};
            other.sin_family = AF_INET;
            inet_pton(AF_INET, replyFrom->c_str(), &other.sin_addr);
            if (::bind(replyFd_, reinterpret_cast<sockaddr*>(&other), sizeof other) != 0) return;
        }
        sockaddr_storage bound{};
        socklen_t size = 0;
        if (family == AF_INET6) {
            auto* in6 = reinterpret_cast<sockaddr_in6*>(&bound);
            in6->sin6_family = AF_INET6;
            in6->sin6_port = htons(port);
            inet_pton(AF_INET6, address.c_str(), &in6->sin6_addr);
            size = sizeof *in6;
        } else {
            auto* in4 = reinterpret_cast<sockaddr_in*>(&bound);
            in4->sin_family = AF_INET;
            in4->sin_port = htons(port);
            inet_pton(AF_INET, address.c_str(), &in4->sin_addr);
            size = sizeof *in4;
        }
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&bound), size) != 0) return;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&bound), &size);
        port_ = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                         : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
        timeval wait{5, 0};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        thread_ = std::thread([this] { answerOnce(); });
    }
    ~PingResponder() {
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) ::close(fd_);
        if (replyFd_ >= 0) ::close(replyFd_);
    }

    std::uint16_t port() const { return port_; }
    // Waits for the answer to be sent; the datagram received.
    Bytes received() {
        if (thread_.joinable()) thread_.join();
        return received_;
    }

private:
    void answerOnce() {
        std::uint8_t buffer[512];
        sockaddr_storage peer{};
        socklen_t size = sizeof peer;
        const ssize_t length = ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&peer), &size);
        if (length < 0) return;
        received_.assign(buffer, buffer + length);
        if (!reply_.empty())
            ::sendto(replyFd_ >= 0 ? replyFd_ : fd_, reply_.data(), reply_.size(), 0,
                     reinterpret_cast<sockaddr*>(&peer), size);
    }

    int fd_;
    int replyFd_ = -1;
    Bytes reply_;
    std::uint16_t port_ = 0;
    Bytes received_;
    std::thread thread_;
};

// A port that was free a moment ago.
std::uint16_t unusedUdpPort() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), size);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
}

const Bytes kPresencePing = {0x06, 0x00, 0xFF, 0x06, 0x00, 0x00, 0x11, 0xBE, 0x80, 0x00, 0x00, 0x00};

struct PongCase {
    const char* name;
    Bytes reply;
    int expected;
    const char* trace;  // standard output at log level 2
};

Bytes withByte(Bytes reply, std::size_t offset, std::uint8_t value) {
    reply[offset] = value;
    return reply;
}

TEST(RmcpPingTest, ResultFollowsTheReply) {
    constexpr const char* kReceived = "Received RMCP Response\n";
    // Tag, the responder's own enterprise number and the entities byte are
    // not looked at.
    Bytes otherFields = withByte(withByte(pong(0x06, 0x21), 9, 0x7F), 12, 0xAA);
    otherFields[20] = 0x00;
    const PongCase cases[] = {
        {.name = "DASH bit set", .reply = pong(0x06, 0x20), .expected = 0,
         .trace = "Received RMCP Response\nDASH bit set in RMCP\n"},
        {.name = "other fields ignored", .reply = otherFields, .expected = 0,
         .trace = "Received RMCP Response\nDASH bit set in RMCP\n"},
        {.name = "DASH bit clear", .reply = pong(0x06, 0x00), .expected = -10,
         .trace = "Received RMCP Response\nDASH bit not set in RMCP\n"},
        {.name = "enterprise number not ASF", .reply = withByte(pong(0x06, 0x20), 7, 0xBF), .expected = -1,
         .trace = kReceived},
        {.name = "enterprise number in the wrong byte", .reply = withByte(pong(0x06, 0x20), 4, 0x11), .expected = -1,
         .trace = kReceived},
        {.name = "message type not a pong", .reply = withByte(pong(0x06, 0x20), 8, 0x80), .expected = -1,
         .trace = kReceived},
        {.name = "class not ASF", .reply = pong(0x07, 0x20), .expected = -1, .trace = kReceived},
        {.name = "27 bytes", .reply = pong(0x06, 0x20, 27), .expected = -1, .trace = kReceived},
        {.name = "29 bytes", .reply = pong(0x06, 0x20, 29), .expected = -1, .trace = kReceived},
        {.name = "no reply", .reply = {}, .expected = -1, .trace = ""},
    };
    for (const PongCase& row : cases) {
        SCOPED_TRACE(row.name);
        PingResponder responder(AF_INET, "127.0.0.1", 0, row.reply);
        ASSERT_NE(responder.port(), 0);
        const auto wait = row.reply.empty() ? 100ms : 5000ms;
        ::testing::internal::CaptureStdout();
        const int result = sendRMCPPresencePing("127.0.0.1", responder.port(), wait, 2);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), row.trace);
        EXPECT_EQ(result, row.expected);
        EXPECT_EQ(responder.received(), kPresencePing);
    }
}

TEST(RmcpPingTest, PingsOverIPv6) {
    PingResponder responder(AF_INET6, "::1", 0, pong(0x06, 0x20));
    if (responder.port() == 0) GTEST_SKIP() << "no IPv6 loopback here";
    EXPECT_EQ(sendRMCPPresencePing("::1", responder.port(), 5000ms, 0), 0);
    EXPECT_EQ(responder.received(), kPresencePing);
}

TEST(RmcpPingTest, HostAndPortFailures) {
    EXPECT_EQ(sendRMCPPresencePing("", 623, 0ms, 0), -2);
    EXPECT_EQ(sendRMCPPresencePing(nullptr, 623, 0ms, 0), -2);
    // Nothing bound there: the port-unreachable answer ends the wait, and
    // no response is said to have come.
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(sendRMCPPresencePing("127.0.0.1", unusedUdpPort(), 5000ms, 2), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

std::uint32_t hostOrder(const char* dotted) {
    in_addr address{};
    inet_pton(AF_INET, dotted, &address);
    return ntohl(address.s_addr);
}

// The shared socket gives each ping what its own connected socket gave: the
// reply of its host and port alone, judged as before; a sender that is not
// the one pinged is not heard, however good its pong.
TEST(RmcpPingHubTest, EachPingHearsOnlyItsPeer) {
    struct HubCase {
        const char* name;
        Bytes reply;
        std::optional<std::string> replyFrom;
        int expected;
        bool received;
    };
    const HubCase cases[] = {
        {"DASH bit set", pong(0x06, 0x20), std::nullopt, 0, true},
        {"DASH bit clear", pong(0x06, 0x00), std::nullopt, -10, true},
        {"class not ASF", pong(0x07, 0x20), std::nullopt, -1, true},
        {"27 bytes", pong(0x06, 0x20, 27), std::nullopt, -1, true},
        {"29 bytes", pong(0x06, 0x20, 29), std::nullopt, -1, true},
        {"1 KiB", pong(0x06, 0x20, 1024), std::nullopt, -1, true},
        {"pong from another port", pong(0x06, 0x20), "127.0.0.1", -1, false},
        {"pong from another address", pong(0x06, 0x20), "127.0.0.2", -1, false},
        {"no reply", {}, std::nullopt, -1, false},
    };
    platform::net::RmcpPingHub hub;
    for (const HubCase& row : cases) {
        SCOPED_TRACE(row.name);
        PingResponder responder(AF_INET, "127.0.0.1", 0, row.reply, row.replyFrom);
        ASSERT_NE(responder.port(), 0);
        const bool answers = !row.reply.empty() && !row.replyFrom;
        bool received = !row.received;
        EXPECT_EQ(hub.ping(hostOrder("127.0.0.1"), responder.port(), answers ? 5000ms : 300ms, received), row.expected);
        EXPECT_EQ(received, row.received);
        EXPECT_EQ(responder.received(), kPresencePing);
    }
    // Nothing bound: the port-unreachable report ends the ping well before
    // its wait (a test time-out would show it did not).
    bool received = true;
    EXPECT_EQ(hub.ping(hostOrder("127.0.0.1"), unusedUdpPort(), 60000ms, received), -1);
    EXPECT_FALSE(received);
}

// Many callers at once, each pinging its own responder: every answer reaches
// the caller that asked for it.
TEST(RmcpPingHubTest, ConcurrentPingsGetTheirOwnAnswers) {
    constexpr int kHosts = 24;
    std::vector<std::unique_ptr<PingResponder>> responders;
    for (int i = 0; i < kHosts; ++i) {
        const std::uint8_t interactions = i % 2 == 0 ? 0x20 : 0x00;
        responders.push_back(std::make_unique<PingResponder>(AF_INET, "127.0.0." + std::to_string(10 + i), 0,
                                                             pong(0x06, interactions)));
        ASSERT_NE(responders.back()->port(), 0);
    }
    platform::net::RmcpPingHub hub;
    std::vector<int> results(kHosts, 1);
    std::vector<std::thread> callers;
    for (int i = 0; i < kHosts; ++i) {
        callers.emplace_back([&, i] {
            bool received = false;
            const std::string host = "127.0.0." + std::to_string(10 + i);
            results[i] = hub.ping(hostOrder(host.c_str()), responders[i]->port(), 5000ms, received);
        });
    }
    for (std::thread& caller : callers) caller.join();
    for (int i = 0; i < kHosts; ++i) EXPECT_EQ(results[i], i % 2 == 0 ? 0 : -10) << "host " << i;
}

// freeipmi's rmcpping, as a reference sender, puts the same bytes on the wire.
TEST(RmcpPingTest, SameBytesAsTheReferenceSender) {
    if (std::system("command -v rmcpping >/dev/null 2>&1") != 0) GTEST_SKIP() << "rmcpping (freeipmi-tools) not installed";
    // rmcpping sends to the RMCP port 623 only, which needs root to bind.
    Bytes theirs;
    {
        PingResponder reference(AF_INET, "127.0.0.93", 623, {});
        if (reference.port() == 0) GTEST_SKIP() << "cannot bind UDP 127.0.0.93:623";
        std::thread sender([] { (void)std::system("rmcpping -c 1 -s 0 -t 1 127.0.0.93 >/dev/null 2>&1"); });
        theirs = reference.received();
        sender.join();
    }
    PingResponder ours(AF_INET, "127.0.0.93", 623, {});
    ASSERT_NE(ours.port(), 0);
    sendRMCPPresencePing("127.0.0.93", 623, 50ms, 0);
    EXPECT_EQ(ours.received(), theirs);
    EXPECT_EQ(theirs, kPresencePing);
}

}  // namespace
