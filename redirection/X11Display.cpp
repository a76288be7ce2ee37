#include "redirection/X11Display.h"

#include "platform/Interruption.h"
#include "platform/net/OwnedSocket.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace vantrel {

namespace {

using Clock = std::chrono::steady_clock;
using platform::net::OwnedSocket;

constexpr const char* kX11CookieName = "MIT-MAGIC-COOKIE-1";
constexpr int kX11TcpPortBase = 6000;
constexpr int kX11ProtocolMajor = 11;
// An authority file past this is no authority file.
constexpr std::size_t kX11AuthorityLimit = 1 << 20;

bool x11AllDigits(std::string_view text)
{
    return !text.empty() && text.size() <= 9 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A reason of the server's (or a system's), on one line of printable text.
std::string x11PrintableLine(std::string_view text)
{
    std::string line;
    for (const char c : text) {
        if (c == '\0') break;
        line += (c == '\n' || c == '\t') ? ' ' : (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

std::uint16_t x11Native16(std::string_view bytes, std::size_t at)
{
    std::uint16_t value = 0;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

// One counted field of an authority entry (a big-endian length, then bytes).
std::optional<std::string_view> x11AuthorityField(std::string_view& rest)
{
    if (rest.size() < 2) return std::nullopt;
    const std::size_t size = (static_cast<unsigned char>(rest[0]) << 8) | static_cast<unsigned char>(rest[1]);
    if (rest.size() < 2 + size) return std::nullopt;
    const std::string_view field = rest.substr(2, size);
    rest.remove_prefix(2 + size);
    return field;
}

std::string x11ReadAuthority()
{
    std::string path;
    if (const char* named = std::getenv("XAUTHORITY"); named != nullptr && *named != '\0') {
        path = named;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        path = std::string(home) + "/.Xauthority";
    } else {
        return {};
    }
    std::ifstream in(path, std::ios::binary);
    std::string bytes;
    std::array<char, 4096> block{};
    while (in && bytes.size() <= kX11AuthorityLimit) {
        in.read(block.data(), block.size());
        bytes.append(block.data(), static_cast<std::size_t>(in.gcount()));
    }
    return bytes.size() > kX11AuthorityLimit ? std::string() : bytes;
}

std::string x11HostName()
{
    std::array<char, HOST_NAME_MAX + 1> name{};
    if (::gethostname(name.data(), name.size() - 1) != 0) return {};
    return name.data();
}

// Waits until `fd` has `events`, the deadline passes or a signal arrives on
// an interruptible thread (which then throws).
bool x11WaitFor(int fd, short events, Clock::time_point deadline)
{
    const bool interruptible = platform::interruptibleHere();
    const int wake = interruptible ? platform::interruptWakeDescriptor() : -1;
    for (;;) {
        if (interruptible) platform::throwIfInterrupted();
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        // Without the wake-up the flag is looked at every 100 ms.
        const long slice = interruptible && wake < 0 ? std::min<long>(left, 100) : std::min<long>(left, 60000);
        std::array<pollfd, 2> watched{{{fd, events, 0}, {wake, POLLIN, 0}}};
        const int ready = ::poll(watched.data(), watched.size(), static_cast<int>(slice));
        if (ready > 0 && watched[0].revents != 0) return true;
    }
}

// What a connection attempt came to: a socket, or why not.
struct X11Connected {
    OwnedSocket socket;
    std::string failure;
    bool late = false;
};

X11Connected x11ConnectTo(const sockaddr* address, socklen_t size, Clock::time_point deadline)
{
    OwnedSocket socket(::socket(address->sa_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket) return {{}, std::strerror(errno)};
    if (::connect(socket.get(), address, size) == 0) return {std::move(socket), {}};
    if (errno != EINPROGRESS && errno != EAGAIN) return {{}, std::strerror(errno)};
    if (!x11WaitFor(socket.get(), POLLOUT, deadline)) return {{}, {}, true};
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
    if (error != 0) return {{}, std::strerror(error)};
    return {std::move(socket), {}};
}

// The local display's socket: the abstract one first (a server in another
// mount namespace may have no file), then the file, as the X library tries them.
X11Connected x11ConnectLocal(int number, Clock::time_point deadline)
{
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    X11Connected last;
    for (const bool abstract : {true, false}) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::size_t offset = abstract ? 1 : 0;
        std::memcpy(address.sun_path + offset, path.data(), path.size());
        const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() +
                                                 (abstract ? 0 : 1));
        last = x11ConnectTo(reinterpret_cast<const sockaddr*>(&address), size, deadline);
        if (last.socket || last.late) return last;
    }
    last.failure = "no X server at " + path + " (" + last.failure + ")";
    return last;
}

// Which authority entry a connection takes: a loopback or local one is
// found under this machine's name, another under its address.
struct X11Peer {
    std::uint16_t family = kX11FamilyLocal;
    std::string address;
};

X11Peer x11PeerOf(const sockaddr* address)
{
    if (address->sa_family == AF_INET) {
        const auto* ip = reinterpret_cast<const sockaddr_in*>(address);
        const auto* bytes = reinterpret_cast<const char*>(&ip->sin_addr);
        if (bytes[0] == 127) return {kX11FamilyLocal, x11HostName()};
        return {kX11FamilyInternet, std::string(bytes, 4)};
    }
    if (address->sa_family == AF_INET6) {
        const auto* ip = reinterpret_cast<const sockaddr_in6*>(address);
        if (IN6_IS_ADDR_LOOPBACK(&ip->sin6_addr)) return {kX11FamilyLocal, x11HostName()};
        const auto* bytes = reinterpret_cast<const char*>(&ip->sin6_addr);
        if (IN6_IS_ADDR_V4MAPPED(&ip->sin6_addr)) {
            if (bytes[12] == 127) return {kX11FamilyLocal, x11HostName()};
            return {kX11FamilyInternet, std::string(bytes + 12, 4)};
        }
        return {kX11FamilyInternet6, std::string(bytes, 16)};
    }
    return {kX11FamilyLocal, x11HostName()};
}

struct X11Opened {
    X11Connected connected;
    X11Peer peer;
};

X11Opened x11ConnectTcp(const std::string& host, int number, Clock::time_point deadline)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(kX11TcpPortBase + number);
    if (const int error = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found); error != 0) {
        return {{{}, "host " + host + " not found (" + ::gai_strerror(error) + ")"}, {}};
    }
    const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> owned(found, &::freeaddrinfo);
    X11Opened last;
    for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
        last.connected = x11ConnectTo(entry->ai_addr, entry->ai_addrlen, deadline);
        last.peer = x11PeerOf(entry->ai_addr);
        if (last.connected.socket || last.connected.late) return last;
    }
    last.connected.failure = "nothing answers at " + host + " port " + port + " (" + last.connected.failure + ")";
    return last;
}

bool x11SendAll(int fd, const std::string& bytes, Clock::time_point deadline)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t done = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (done > 0) {
            sent += static_cast<std::size_t>(done);
        } else if (done < 0 && errno == EINTR) {
            continue;
        } else if (done < 0 && errno == EAGAIN) {
            if (!x11WaitFor(fd, POLLOUT, deadline)) return false;
        } else {
            return false;
        }
    }
    return true;
}

enum class X11Read { Done, Closed, Late };

X11Read x11ReadAll(int fd, std::string& into, std::size_t size, Clock::time_point deadline)
{
    into.clear();
    std::array<char, 4096> block{};
    while (into.size() < size) {
        const ssize_t got = ::recv(fd, block.data(), std::min(block.size(), size - into.size()), 0);
        if (got > 0) {
            into.append(block.data(), static_cast<std::size_t>(got));
        } else if (got == 0) {
            return X11Read::Closed;
        } else if (errno == EINTR) {
            continue;
        } else if (errno == EAGAIN) {
            if (!x11WaitFor(fd, POLLIN, deadline)) return X11Read::Late;
        } else {
            return X11Read::Closed;
        }
    }
    return X11Read::Done;
}

std::string x11LateReason(const std::string& display, std::chrono::milliseconds wait)
{
    return "the display server did not answer within " +
           std::to_string(std::chrono::duration_cast<std::chrono::seconds>(wait).count()) + " seconds (DISPLAY " +
           x11PrintableLine(display) + ")";
}

}  // namespace

std::optional<X11DisplayName> parseX11DisplayName(std::string_view text)
{
    std::string_view protocol;
    if (const std::size_t slash = text.rfind('/'); slash != std::string_view::npos) {
        protocol = text.substr(0, slash);
        text.remove_prefix(slash + 1);
    }
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    std::string_view host = text.substr(0, colon);
    std::string_view rest = text.substr(colon + 1);
    // host::N is DECnet, which no Linux X library speaks.
    if (!host.empty() && host.back() == ':' && (host.size() < 2 || host.front() != '[')) return std::nullopt;
    if (const std::size_t dot = rest.find('.'); dot != std::string_view::npos) {
        if (!x11AllDigits(rest.substr(dot + 1))) return std::nullopt;
        rest = rest.substr(0, dot);
    }
    if (!x11AllDigits(rest)) return std::nullopt;
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    X11DisplayName name;
    name.number = std::atoi(std::string(rest).c_str());
    name.local = protocol == "unix" || (protocol.empty() && (host.empty() || host == "unix"));
    if (!name.local) {
        if (!protocol.empty() && protocol != "tcp" && protocol != "inet" && protocol != "inet6") return std::nullopt;
        if (host.empty()) host = "localhost";
        name.host = std::string(host);
    }
    return name;
}

std::optional<X11Cookie> findX11Cookie(std::string_view authority, std::uint16_t family, std::string_view address,
                                       int number)
{
    const std::string display = std::to_string(number);
    while (authority.size() >= 2) {
        const std::uint16_t entryFamily = static_cast<std::uint16_t>(
            (static_cast<unsigned char>(authority[0]) << 8) | static_cast<unsigned char>(authority[1]));
        authority.remove_prefix(2);
        const std::optional<std::string_view> entryAddress = x11AuthorityField(authority);
        const std::optional<std::string_view> entryNumber = entryAddress ? x11AuthorityField(authority) : std::nullopt;
        const std::optional<std::string_view> name = entryNumber ? x11AuthorityField(authority) : std::nullopt;
        const std::optional<std::string_view> data = name ? x11AuthorityField(authority) : std::nullopt;
        if (!data) return std::nullopt;
        const bool forAddress = entryFamily == kX11FamilyWild || (entryFamily == family && *entryAddress == address);
        const bool forDisplay = entryNumber->empty() || *entryNumber == display;
        if (forAddress && forDisplay && *name == kX11CookieName) return X11Cookie{std::string(*name), std::string(*data)};
    }
    return std::nullopt;
}

std::string x11SetupRequest(const X11Cookie& cookie)
{
    const auto padded = [](std::string text) {
        text.resize((text.size() + 3) / 4 * 4, '\0');
        return text;
    };
    std::string request(12, '\0');
    request[0] = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? 'l' : 'B';
    const std::array<std::uint16_t, 4> numbers{static_cast<std::uint16_t>(kX11ProtocolMajor), 0,
                                               static_cast<std::uint16_t>(cookie.name.size()),
                                               static_cast<std::uint16_t>(cookie.data.size())};
    std::memcpy(request.data() + 2, numbers.data(), sizeof numbers);
    return request + padded(cookie.name) + padded(cookie.data);
}

std::optional<std::size_t> x11SetupRestSize(std::string_view head)
{
    if (head.size() != 8) return std::nullopt;
    return static_cast<std::size_t>(x11Native16(head, 6)) * 4;
}

X11SetupAnswer decodeX11SetupAnswer(std::string_view head, std::string_view rest)
{
    if (head.size() != 8) return {};
    switch (head[0]) {
    case 1: return {X11SetupAnswer::Kind::Success, {}};
    case 0: {
        // The reason's own length, within the padded rest.
        const auto length = std::min<std::size_t>(static_cast<unsigned char>(head[1]), rest.size());
        return {X11SetupAnswer::Kind::Failed, x11PrintableLine(rest.substr(0, length))};
    }
    case 2: return {X11SetupAnswer::Kind::Authenticate, x11PrintableLine(rest)};
    default: return {};
    }
}

std::string x11DisplayRefusal(const std::string& display, std::chrono::milliseconds wait)
{
    const std::string shown = x11PrintableLine(display);
    const std::string failed = "could not connect to display " + shown;
    const std::optional<X11DisplayName> name = parseX11DisplayName(display);
    if (!name) return failed + "; it is no display name";
    const Clock::time_point deadline = Clock::now() + wait;
    X11Opened opened;
    if (name->local) {
        opened.connected = x11ConnectLocal(name->number, deadline);
        opened.peer = {kX11FamilyLocal, x11HostName()};
    } else {
        opened = x11ConnectTcp(name->host, name->number, deadline);
    }
    if (opened.connected.late) return x11LateReason(display, wait);
    if (!opened.connected.socket) return failed + "; " + opened.connected.failure;
    const int fd = opened.connected.socket.get();
    const X11Cookie cookie = findX11Cookie(x11ReadAuthority(), opened.peer.family, opened.peer.address, name->number)
                                 .value_or(X11Cookie{});
    if (!x11SendAll(fd, x11SetupRequest(cookie), deadline)) {
        return Clock::now() >= deadline ? x11LateReason(display, wait) : failed + "; the server closed the connection";
    }
    std::string head;
    std::string rest;
    X11Read read = x11ReadAll(fd, head, 8, deadline);
    // What follows a head of no X server's is not waited for.
    const bool x11Head = read == X11Read::Done && head[0] >= 0 && head[0] <= 2;
    if (read == X11Read::Done && !x11Head) return failed + "; the server's answer is no X11 answer";
    if (read == X11Read::Done) read = x11ReadAll(fd, rest, x11SetupRestSize(head).value_or(0), deadline);
    if (read == X11Read::Late) return x11LateReason(display, wait);
    if (read == X11Read::Closed) return failed + "; the server closed the connection";
    const X11SetupAnswer answer = decodeX11SetupAnswer(head, rest);
    switch (answer.kind) {
    case X11SetupAnswer::Kind::Success: return {};
    case X11SetupAnswer::Kind::Failed:
    case X11SetupAnswer::Kind::Authenticate:
        return answer.reason.empty() ? failed : failed + "; " + answer.reason;
    case X11SetupAnswer::Kind::Unknown: break;
    }
    return failed + "; the server's answer is no X11 answer";
}

}  // namespace vantrel
