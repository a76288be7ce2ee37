/*
 * Tells whether a display server accepts connections at the address a display name stands for. The
 * two public functions turn the name into socket addresses and try them through connectWithin;
 * nothing is sent once a connection stands. An empty string means that one succeeded, any other is
 * the reason for a message. Each public call fixes one deadline at its start and passes it down,
 * so fallback attempts share the time instead of each getting a fresh allowance.
 */
#include "platform/DisplayServer.h"

#include "platform/net/OwnedSocket.h"

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <optional>
#include <thread>

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

using ConnectClock = std::chrono::steady_clock;

// Display N is looked for at this port plus N: display 10 at 6010.
constexpr int kXTcpPortBase = 6000;
// How often a full queue of a Unix socket is asked again.
constexpr auto kQueuePause = std::chrono::milliseconds(10);

// Never negative, because poll takes a negative timeout as "wait for ever". Once the deadline has
// passed, the 0 makes poll look once and return.
int connectMillisLeft(ConnectClock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - ConnectClock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// 0 once the socket is connected to `address`, else the errno of the attempt.
int connectWithin(int family, const sockaddr* address, socklen_t length, ConnectClock::time_point deadline)
{
    // Non-blocking, so that connect returns at once and the waiting is done below, where the
    // deadline applies.
    const net::OwnedSocket socket(::socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.get() < 0) return errno;
    // A Unix socket whose server takes no more connections (its queue is
    // full: a server that hangs) says so at once and connects to nothing; a
    // viewer would wait there, so a place in the queue is waited for as long.
    int attempt = 0;
    while ((attempt = ::connect(socket.get(), address, length)) != 0 && errno == EAGAIN) {
        if (ConnectClock::now() >= deadline) return EAGAIN;
        std::this_thread::sleep_for(kQueuePause);
    }
    if (attempt == 0) return 0;
    // EINPROGRESS means the attempt goes on in the background; any other errno is final.
    if (errno != EINPROGRESS) return errno;
    pollfd wait{socket.get(), POLLOUT, 0};
    int ready = 0;
    do {
        // The time left is worked out anew in each round, so signals that interrupt poll do not
        // lengthen the wait.
        ready = ::poll(&wait, 1, connectMillisLeft(deadline));
    } while (ready < 0 && errno == EINTR);
    if (ready == 0) return ETIMEDOUT;
    if (ready < 0) return errno;
    int error = 0;
    socklen_t size = sizeof error;
    // A writable socket only says that the attempt is over. SO_ERROR holds how it ended, with 0
    // for connected.
    if (::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0) return errno;
    return error;
}

// `abstract`: Linux's name space of sockets, which no file shows.
int connectUnix(const std::string& path, bool abstract, ConnectClock::time_point deadline)
{
    // Zeroed, which supplies both the leading zero byte that marks an abstract name and the
    // terminator after a file path.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t offset = abstract ? 1 : 0;
    // One byte must remain beyond the path and its offset. An empty path is turned away here as
    // well, under the same error code.
    if (path.empty() || path.size() + offset >= sizeof address.sun_path) return ENAMETOOLONG;
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    // Every byte within the length belongs to an abstract name, so no terminator is counted there;
    // a file path counts its own. For "/tmp/.X11-unix/X0", 17 characters, both forms come to 20
    // with the two bytes of the family: 2 + 1 + 17 and 2 + 17 + 1.
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
    return connectWithin(AF_UNIX, reinterpret_cast<const sockaddr*>(&address), length, deadline);
}

// Every address the host name resolves to is tried, as the X library does.
std::string connectTcp(const std::string& host, int port, ConnectClock::time_point deadline)
{
    // Five digits can exceed the port range: display 59535 gives 65535, the last port, and 59536
    // is refused.
    if (port > 65535) return "its display number leaves the TCP ports an X server listens on";
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int lookup = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    if (lookup != 0) return "its host " + host + " cannot be found (" + ::gai_strerror(lookup) + ")";
    // Stands only if the list has no entry; otherwise each failed attempt replaces it, and the
    // message gives the last one's reason.
    int error = EHOSTUNREACH;
    for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
        error = connectWithin(entry->ai_family, entry->ai_addr, entry->ai_addrlen, deadline);
        if (error == 0) break;
    }
    ::freeaddrinfo(found);
    if (error == 0) return {};
    return "no X server listens at " + host + " port " + std::to_string(port) + " (" + std::strerror(error) + ")";
}

// The parts of a display name that choose a socket; the screen is checked by parseX but not kept.
struct XAddress {
    std::string protocol;
    std::string host;
    int number = 0;
};

bool allDigits(const std::string& text)
{
    // The limit of five digits keeps std::stoi from throwing and the port sum within an int: at
    // most 99999 + 6000.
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
    // The last colon divides host and number, since an IPv6 host has colons of its own: "[::1]:0"
    // gives the host "[::1]" and the number 0.
    const std::size_t colon = rest.rfind(':');
    if (colon == std::string::npos) return std::nullopt;
    address.host = rest.substr(0, colon);
    // "host::N" is DECnet, which no X library of this system speaks.
    if (!address.host.empty() && address.host.back() == ':') return std::nullopt;
    // getaddrinfo expects an IPv6 address without its brackets. An empty pair is left as it is.
    if (address.host.size() > 2 && address.host.front() == '[' && address.host.back() == ']') {
        address.host = address.host.substr(1, address.host.size() - 2);
    }
    std::string number = rest.substr(colon + 1);
    if (const std::size_t dot = number.find('.'); dot != std::string::npos) {
        // The screen must be a number, but no socket depends on it: "localhost:10.0" becomes host
        // "localhost" and number 10.
        if (!allDigits(number.substr(dot + 1))) return std::nullopt;
        number.resize(dot);
    }
    if (!allDigits(number)) return std::nullopt;
    address.number = std::stoi(number);
    return address;
}

// Tries the abstract socket, then the socket file, then TCP on localhost if allowed. The reason
// returned is that of the socket file, whichever attempts failed besides.
std::string localX(const XAddress& address, bool tcpFallback, ConnectClock::time_point deadline)
{
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(address.number);
    if (connectUnix(path, true, deadline) == 0) return {};
    const int error = connectUnix(path, false, deadline);
    if (error == 0) return {};
    if (tcpFallback && connectTcp("localhost", kXTcpPortBase + address.number, deadline).empty()) return {};
    return "no X server listens at " + path + " (" + std::strerror(error) + ")";
}

// A socket path, with or without ":number" after it.
std::string pathX(const std::string& display, ConnectClock::time_point deadline)
{
    // The whole text goes first, because a colon may be part of the file's name. For "/run/x:0"
    // the second attempt is "/run/x", and its error replaces the first.
    int error = connectUnix(display, false, deadline);
    if (error == 0) return {};
    if (const std::size_t colon = display.rfind(':'); colon != std::string::npos && colon > 0) {
        error = connectUnix(display.substr(0, colon), false, deadline);
        if (error == 0) return {};
    }
    return "no X server listens at " + display + " (" + std::strerror(error) + ")";
}

}  // namespace

std::string xDisplayRefusal(const std::string& display, std::chrono::milliseconds within)
{
    const ConnectClock::time_point deadline = ConnectClock::now() + within;
    if (!display.empty() && display.front() == '/') return pathX(display, deadline);
    const std::optional<XAddress> address = parseX(display);
    if (!address) return "it is no display name (\"[host]:number[.screen]\")";
    // "unix:0" names this machine just as ":0" does, but only the empty host may fall back to TCP.
    const bool local = address->host.empty() || address->host == "unix";
    if (address->protocol.empty() && local) return localX(*address, address->host.empty(), deadline);
    // With the protocol "unix" the host is ignored: the socket is local by definition.
    if (address->protocol == "unix") return localX(*address, false, deadline);
    if (!address->protocol.empty() && address->protocol != "tcp" && address->protocol != "inet" &&
        address->protocol != "inet6") {
        return "its protocol " + address->protocol + " is not one an X library speaks (unix, tcp, inet, inet6)";
    }
    // Reached for a remote host, or for a TCP protocol without a host, as in "tcp/:0", which means
    // localhost.
    return connectTcp(address->host.empty() ? "localhost" : address->host, kXTcpPortBase + address->number, deadline);
}

std::string waylandDisplayRefusal(const std::string& display, const std::string& runtimeFolder,
                                  std::chrono::milliseconds within)
{
    const ConnectClock::time_point deadline = ConnectClock::now() + within;
    std::string path = display;
    // An absolute path is used as it stands and needs no runtime folder. Otherwise "wayland-0"
    // under "/run/user/1000" becomes "/run/user/1000/wayland-0".
    if (display.empty() || display.front() != '/') {
        if (runtimeFolder.empty()) return "XDG_RUNTIME_DIR, the folder of its socket, is not set";
        path = runtimeFolder + "/" + display;
    }
    // The socket is a file, so the abstract name space is not tried.
    const int error = connectUnix(path, false, deadline);
    if (error == 0) return {};
    return "no Wayland compositor listens at " + path + " (" + std::strerror(error) + ")";
}

}  // namespace platform
