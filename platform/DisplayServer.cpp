#include "platform/DisplayServer.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <optional>

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

// A server that takes no connection in this time is as good as none to a
// viewer, which would wait as long and then fail.
constexpr int kConnectMillis = 10000;
constexpr int kXTcpPortBase = 6000;

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// 0 once the socket is connected to `address`, else the errno of the attempt.
int connectWithin(int family, const sockaddr* address, socklen_t length)
{
    const Descriptor socket(::socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.get() < 0) return errno;
    if (::connect(socket.get(), address, length) == 0) return 0;
    if (errno != EINPROGRESS && errno != EAGAIN) return errno;
    pollfd wait{socket.get(), POLLOUT, 0};
    int ready = 0;
    do {
        ready = ::poll(&wait, 1, kConnectMillis);
    } while (ready < 0 && errno == EINTR);
    if (ready == 0) return ETIMEDOUT;
    if (ready < 0) return errno;
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0) return errno;
    return error;
}

// `abstract`: Linux's name space of sockets, which no file shows.
int connectUnix(const std::string& path, bool abstract)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t offset = abstract ? 1 : 0;
    if (path.empty() || path.size() + offset >= sizeof address.sun_path) return ENAMETOOLONG;
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
    return connectWithin(AF_UNIX, reinterpret_cast<const sockaddr*>(&address), length);
}

// Every address the host name resolves to is tried, as the X library does.
std::string connectTcp(const std::string& host, int port)
{
    if (port > 65535) return "its display number leaves the TCP ports an X server listens on";
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int lookup = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    if (lookup != 0) return "its host " + host + " cannot be found (" + ::gai_strerror(lookup) + ")";
    int error = EHOSTUNREACH;
    for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
        error = connectWithin(entry->ai_family, entry->ai_addr, entry->ai_addrlen);
        if (error == 0) break;
    }
    ::freeaddrinfo(found);
    if (error == 0) return {};
    return "no X server listens at " + host + " port " + std::to_string(port) + " (" + std::strerror(error) + ")";
}

struct XAddress {
    std::string protocol;
    std::string host;
    int number = 0;
};

bool allDigits(const std::string& text)
{
    return !text.empty() && text.size() <= 5 && text.find_first_not_of("0123456789") == std::string::npos;
}

// "[protocol/][host]:number[.screen]".
std::optional<XAddress> parseX(const std::string& display)
{
    XAddress address;
    std::string rest = display;
    if (const std::size_t slash = rest.find('/'); slash != std::string::npos) {
        address.protocol = rest.substr(0, slash);
        rest = rest.substr(slash + 1);
    }
    const std::size_t colon = rest.rfind(':');
    if (colon == std::string::npos) return std::nullopt;
    address.host = rest.substr(0, colon);
    // "host::N" is DECnet, which no X library of this system speaks.
    if (!address.host.empty() && address.host.back() == ':') return std::nullopt;
    if (address.host.size() > 2 && address.host.front() == '[' && address.host.back() == ']') {
        address.host = address.host.substr(1, address.host.size() - 2);
    }
    std::string number = rest.substr(colon + 1);
    if (const std::size_t dot = number.find('.'); dot != std::string::npos) {
        if (!allDigits(number.substr(dot + 1))) return std::nullopt;
        number.resize(dot);
    }
    if (!allDigits(number)) return std::nullopt;
    address.number = std::stoi(number);
    return address;
}

std::string localX(const XAddress& address, bool tcpFallback)
{
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(address.number);
    if (connectUnix(path, true) == 0) return {};
    const int error = connectUnix(path, false);
    if (error == 0) return {};
    if (tcpFallback && connectTcp("localhost", kXTcpPortBase + address.number).empty()) return {};
    return "no X server listens at " + path + " (" + std::strerror(error) + ")";
}

// A socket path, with or without ":number" after it.
std::string pathX(const std::string& display)
{
    int error = connectUnix(display, false);
    if (error == 0) return {};
    if (const std::size_t colon = display.rfind(':'); colon != std::string::npos && colon > 0) {
        error = connectUnix(display.substr(0, colon), false);
        if (error == 0) return {};
    }
    return "no X server listens at " + display + " (" + std::strerror(error) + ")";
}

}  // namespace

std::string xDisplayRefusal(const std::string& display)
{
    if (!display.empty() && display.front() == '/') return pathX(display);
    const std::optional<XAddress> address = parseX(display);
    if (!address) return "it is no display name (\"[host]:number[.screen]\")";
    const bool local = address->host.empty() || address->host == "unix";
    if (address->protocol.empty() && local) return localX(*address, address->host.empty());
    if (address->protocol == "unix") return localX(*address, false);
    if (!address->protocol.empty() && address->protocol != "tcp" && address->protocol != "inet" &&
        address->protocol != "inet6") {
        return "its protocol " + address->protocol + " is not one an X library speaks (unix, tcp, inet, inet6)";
    }
    return connectTcp(address->host.empty() ? "localhost" : address->host, kXTcpPortBase + address->number);
}

std::string waylandDisplayRefusal(const std::string& display, const std::string& runtimeFolder)
{
    std::string path = display;
    if (display.empty() || display.front() != '/') {
        if (runtimeFolder.empty()) return "XDG_RUNTIME_DIR, the folder of its socket, is not set";
        path = runtimeFolder + "/" + display;
    }
    const int error = connectUnix(path, false);
    if (error == 0) return {};
    return "no Wayland compositor listens at " + path + " (" + std::strerror(error) + ")";
}

}  // namespace platform
