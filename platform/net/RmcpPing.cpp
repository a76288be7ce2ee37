#include "platform/net/RmcpPing.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <memory>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::net {

namespace {

constexpr std::uint8_t kRmcpClassAsf = 0x06;
constexpr std::uint8_t kDashInteraction = 0x20;
constexpr std::uint8_t kAsfPresencePong = 0x40;
// The ASF enterprise number 4542, big-endian.
constexpr std::uint8_t kAsfIana[] = {0x00, 0x00, 0x11, 0xBE};
constexpr std::size_t kPongClassOffset = 3;
constexpr std::size_t kPongIanaOffset = 4;
constexpr std::size_t kPongTypeOffset = 8;
constexpr std::size_t kPongInteractionsOffset = 21;

// Closes the descriptor it holds when it goes out of scope.
class PingSocket {
public:
    explicit PingSocket(int fd) : fd_(fd) {}
    ~PingSocket() {
        if (fd_ >= 0) ::close(fd_);
    }
    PingSocket(const PingSocket&) = delete;
    PingSocket& operator=(const PingSocket&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

struct RmcpAddrInfoDeleter {
    void operator()(addrinfo* list) const { freeaddrinfo(list); }
};

// The first address of `family` for `host` when it is numeric, else resolved.
bool rmcpAddressOf(const char* host, int family, void* out, std::size_t size) {
    if (inet_pton(family, host, out) == 1) return true;
    addrinfo hints{};
    hints.ai_family = family;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || found == nullptr) return false;
    std::unique_ptr<addrinfo, RmcpAddrInfoDeleter> owner(found);
    const void* address = family == AF_INET6
                              ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(found->ai_addr)->sin6_addr)
                              : static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr);
    std::memcpy(out, address, size);
    return true;
}

// A numeric IPv6 address takes the IPv6 road; everything else, host names
// included, the IPv4 one.
bool isNumericIPv6(const char* host) {
    addrinfo hints{};
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0) return false;
    std::unique_ptr<addrinfo, RmcpAddrInfoDeleter> owner(found);
    return found != nullptr && found->ai_family == AF_INET6;
}

int rmcpConnectSocket(int family, const sockaddr* address, socklen_t size, int& socket) {
    socket = ::socket(family, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (socket < 0 || ::connect(socket, address, size) != 0) {
        if (socket >= 0) ::close(socket);
        socket = -1;
        return kRmcpConnectFailed;
    }
    return 0;
}

// Waits for the socket to turn readable; a failed wait is tried once more.
bool rmcpWaitReadable(int fd, std::chrono::milliseconds wait) {
    pollfd entry{fd, POLLIN, 0};
    const int timeout = static_cast<int>(wait.count());
    int ready = ::poll(&entry, 1, timeout);
    if (ready < 0) ready = ::poll(&entry, 1, timeout);
    return ready > 0;
}

}  // namespace

std::array<std::uint8_t, kPresencePingSize> presencePingBytes() {
    // RMCP version 1.0, reserved, sequence 0xFF (no acknowledge), class ASF;
    // the ASF enterprise number 4542; Presence Ping, tag, reserved, no data.
    return {0x06, 0x00, 0xFF, kRmcpClassAsf, 0x00, 0x00, 0x11, 0xBE, 0x80, 0x00, 0x00, 0x00};
}

int checkPresencePong(const std::uint8_t* reply, std::ptrdiff_t length) {
    if (reply == nullptr || length != static_cast<std::ptrdiff_t>(kPresencePongSize) ||
        reply[kPongClassOffset] != kRmcpClassAsf) {
        return kRmcpNoResponse;
    }
    // Byte 21 means "supported interactions" only in an ASF Presence Pong;
    // in any other ASF message it is no DASH announcement.
    if (std::memcmp(reply + kPongIanaOffset, kAsfIana, sizeof kAsfIana) != 0 ||
        reply[kPongTypeOffset] != kAsfPresencePong) {
        return kRmcpNoResponse;
    }
    return (reply[kPongInteractionsOffset] & kDashInteraction) != 0 ? kRmcpDash : kRmcpNotDash;
}

int openRMCPSocket(const char* host, std::uint16_t port, int& socket) {
    if (host == nullptr || *host == '\0') return kRmcpNoHost;
    if (isNumericIPv6(host)) {
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_port = htons(port);
        if (!rmcpAddressOf(host, AF_INET6, &address.sin6_addr, sizeof address.sin6_addr)) return kRmcpUnresolved;
        return rmcpConnectSocket(AF_INET6, reinterpret_cast<const sockaddr*>(&address), sizeof address, socket);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    if (!rmcpAddressOf(host, AF_INET, &address.sin_addr, sizeof address.sin_addr)) return kRmcpUnresolved;
    return rmcpConnectSocket(AF_INET, reinterpret_cast<const sockaddr*>(&address), sizeof address, socket);
}

int sendRMCPPresencePing(const char* host, std::uint16_t port, std::chrono::milliseconds wait, int logLevel) {
    const bool trace = logLevel >= 2;
    int fd = -1;
    const int opened = openRMCPSocket(host, port, fd);
    if (opened != 0) {
        if (trace) std::cerr << "Initializing RMCP socket failed\n";
        return opened;
    }
    PingSocket socket(fd);
    const auto ping = presencePingBytes();
    if (::send(socket.fd(), ping.data(), ping.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(ping.size())) {
        return kRmcpNoResponse;
    }
    if (!rmcpWaitReadable(socket.fd(), wait)) return kRmcpNoResponse;
    // One byte more than a pong, so that a longer reply is told from a pong.
    std::uint8_t reply[kPresencePongSize + 1] = {};
    const ssize_t received = ::recv(socket.fd(), reply, sizeof reply, 0);
    // A readable socket may hold an error instead (the port unreachable).
    if (received < 0) return kRmcpNoResponse;
    if (trace) std::cout << "Received RMCP Response\n";
    const int result = checkPresencePong(reply, received);
    if (result == kRmcpDash && trace) std::cout << "DASH bit set in RMCP\n";
    if (result == kRmcpNotDash && trace) std::cout << "DASH bit not set in RMCP\n";
    return result;
}

int sendRMCPPresencePing(const char* host, std::uint16_t port, int timeoutSeconds, int logLevel) {
    return sendRMCPPresencePing(host, port, std::chrono::seconds(timeoutSeconds < 0 ? 0 : timeoutSeconds), logLevel);
}

}  // namespace platform::net
