/*
 * Tries a display the way a client would and turns the first obstacle into the end of a sentence.
 * x11DisplayRefusal parses the name, connects over the local socket or TCP, looks up the cookie,
 * exchanges the set-up and judges the answer, returning at the first step that fails. The
 * connection comes before the cookie because the address that answered decides which authority
 * entry applies; X11Opened carries both. One deadline, fixed before connecting, is handed to each
 * step that waits, so time spent in one is gone for the next.
 */
#include "redirection/X11Display.h"

#include "redirection/DisplayConnection.h"
#include "platform/net/NameLookup.h"

#include <array>
#include <climits>
#include <cstring>

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace vantrel {

namespace {

// Display N listens on this port plus N: display 1 is port 6001.
constexpr int kX11TcpPortBase = 6000;

std::string x11HostName()
{
    // One byte more than gethostname is told of stays zero, so the name is terminated even where
    // the call cuts it short.
    std::array<char, HOST_NAME_MAX + 1> name{};
    if (::gethostname(name.data(), name.size() - 1) != 0) return {};
    return name.data();
}

// The local display's socket: the abstract one first (a server in another
// mount namespace may have no file), then the file, as the X library tries them.
DisplayConnected x11ConnectLocal(int number, DisplayClock::time_point deadline)
{
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    DisplayConnected last;
    for (const bool abstract : {true, false}) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::size_t offset = abstract ? 1 : 0;
        // Fits sun_path: the prefix is 16 characters and a parsed display number has at most 9
        // digits. In the abstract case the zero byte at the front is left in place, which is what
        // marks such an address.
        std::memcpy(address.sun_path + offset, path.data(), path.size());
        // An abstract name is exactly the bytes counted, so a terminator must not be included,
        // while the file path counts its own. For display 0 both add 18 to the offset: 1 + 17 and
        // 17 + 1.
        const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() +
                                                 (abstract ? 0 : 1));
        last = connectDisplaySocket(reinterpret_cast<const sockaddr*>(&address), size, deadline);
        // A passed deadline ends the attempt as well, since the second address would have no time
        // left.
        if (last.socket || last.late) return last;
    }
    // Both attempts failed, and the reason quoted is the file socket's, the later of the two.
    last.failure = "no X server at " + path + " (" + last.failure + ")";
    return last;
}

// Which authority entry a connection takes: a loopback or local one is
// found under this machine's name, another under its address.
struct X11Peer {
    std::uint16_t family = kX11FamilyLocal;
    std::string address;
};

// The address bytes are in network order, as authority entries hold them, so the first byte is the
// first octet. Anything in 127.x.x.x counts as loopback, not just 127.0.0.1.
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
    DisplayConnected connected;
    X11Peer peer;
};

// Tries the host's addresses in the order the lookup gave them, until one connects or the deadline
// passes. If none connects, the failure quoted is that of the last address tried.
X11Opened x11ConnectTcp(const std::string& host, int number, DisplayClock::time_point deadline)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    const std::string port = std::to_string(kX11TcpPortBase + number);
    const platform::net::NameLookup found = platform::net::lookUpNameWithin(host, port, hints, deadline);
    if (found.late) return {{{}, {}, true}, {}};
    if (found.error != 0) return {{{}, "host " + host + " not found (" + ::gai_strerror(found.error) + ")"}, {}};
    X11Opened last;
    for (const addrinfo* entry = found.addresses.get(); entry != nullptr; entry = entry->ai_next) {
        last.connected = connectDisplaySocket(entry->ai_addr, entry->ai_addrlen, deadline);
        // Set before the return below, so that the peer belongs to the address whose socket is
        // handed back.
        last.peer = x11PeerOf(entry->ai_addr);
        if (last.connected.socket || last.connected.late) return last;
    }
    last.connected.failure = "nothing answers at " + host + " port " + port + " (" + last.connected.failure + ")";
    return last;
}

// How the set-up went: the answer, or the connection's end (Closed, Late).
struct X11Exchange {
    DisplayRead read = DisplayRead::Done;
    X11SetupAnswer answer;
};

// Sends the request, then reads the answer in two parts, because the 8-byte head tells how much
// follows. The answer is meaningful only when `read` is Done.
X11Exchange x11ExchangeSetup(int fd, const X11Cookie& cookie, DisplayClock::time_point deadline)
{
    if (!displaySendAll(fd, x11SetupRequest(cookie), deadline)) {
        // displaySendAll reports only that it failed, so the clock decides whether time ran out or
        // the connection ended.
        return {DisplayClock::now() >= deadline ? DisplayRead::Late : DisplayRead::Closed, {}};
    }
    std::string head;
    std::string rest;
    DisplayRead read = displayReadAll(fd, head, 8, deadline);
    // What follows a head of no X server's is not waited for.
    if (read == DisplayRead::Done && (head[0] < 0 || head[0] > 2)) return {read, {}};
    // The head counts the rest in units of four bytes: a count of 5 means 20 bytes more.
    if (read == DisplayRead::Done) read = displayReadAll(fd, rest, x11SetupRestSize(head).value_or(0), deadline);
    if (read != DisplayRead::Done) return {read, {}};
    return {read, decodeX11SetupAnswer(head, rest)};
}

// The end of the refusal for the server's answer; empty when it serves `screen`.
std::string x11AnswerFault(const X11SetupAnswer& answer, int screen)
{
    switch (answer.kind) {
    case X11SetupAnswer::Kind::Success:
        // Screens are numbered from 0, so a server with 1 screen serves screen 0 and refuses
        // screen 1.
        if (screen < answer.screens) return {};
        return "; the server has no screen " + std::to_string(screen) + " (it has " +
               std::to_string(answer.screens) + ")";
    case X11SetupAnswer::Kind::Failed:
    case X11SetupAnswer::Kind::Authenticate:
    case X11SetupAnswer::Kind::Broken:
        // A refusal without a reason gives an empty string too, so the caller must check the kind
        // before taking empty as success.
        return answer.reason.empty() ? std::string() : "; " + answer.reason;
    case X11SetupAnswer::Kind::Unknown: break;
    }
    return "; the server's answer is no X11 answer";
}

}  // namespace

std::string x11DisplayRefusal(const std::string& display, std::chrono::milliseconds wait)
{
    const std::string failed = "could not connect to display " + displayPrintableLine(display);
    const std::string late = displayLateReason("DISPLAY", display, wait);
    const std::optional<X11DisplayName> name = parseX11DisplayName(display);
    if (!name) return failed + "; it is no display name";
    // Measured on from here as a point in time, so the steps share `wait` instead of each getting
    // its own.
    const DisplayClock::time_point deadline = DisplayClock::now() + wait;
    const X11Opened opened = name->local ? X11Opened{x11ConnectLocal(name->number, deadline),
                                                     {kX11FamilyLocal, x11HostName()}}
                                         : x11ConnectTcp(name->host, name->number, deadline);
    if (opened.connected.late) return late;
    if (!opened.connected.socket) return failed + "; " + opened.connected.failure;
    const std::string authorityPath = x11AuthorityPath();
    const X11AuthorityLookup authority =
        lookUpX11Cookie(authorityPath, opened.peer.family, opened.peer.address, name->number, deadline);
    if (!authority.refusal.empty()) return failed + "; " + authority.refusal;
    if (authority.late) {
        // Whole seconds, rounded down: a wait of 9500 milliseconds is reported as 9.
        return failed + "; its authority file " + authorityPath + " was not read within " +
               std::to_string(std::chrono::duration_cast<std::chrono::seconds>(wait).count()) + " seconds";
    }
    // Without a cookie the set-up still goes out, with an empty name and data, and the server
    // decides whether it accepts that.
    const X11Exchange exchange =
        x11ExchangeSetup(opened.connected.socket.get(), authority.cookie.value_or(X11Cookie{}), deadline);
    if (exchange.read == DisplayRead::Late) return late;
    if (exchange.read == DisplayRead::Closed) return failed + "; the server closed the connection";
    const std::string fault = x11AnswerFault(exchange.answer, name->screen);
    // Both conditions are needed: a Failed answer with an empty reason has no fault text, and then
    // `failed` alone is returned.
    return fault.empty() && exchange.answer.kind == X11SetupAnswer::Kind::Success ? std::string() : failed + fault;
}

}  // namespace vantrel
