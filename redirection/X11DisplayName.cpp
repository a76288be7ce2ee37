/*
 * Splits a DISPLAY value from its outside in: the protocol up to the last slash, the host up to
 * the last colon, then the number and an optional screen. Only then does it choose between local
 * socket and TCP host.
 */
#include "redirection/X11DisplayName.h"

#include <algorithm>
#include <cstdlib>

namespace vantrel {

namespace {

bool x11NameAllDigits(std::string_view text)
{
    // Nine digits at most keep the value, up to 999999999, within a 32-bit int, so x11NameNumber
    // needs no overflow check.
    return !text.empty() && text.size() <= 9 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int x11NameNumber(std::string_view digits) { return std::atoi(std::string(digits).c_str()); }

}  // namespace

std::optional<X11DisplayName> parseX11DisplayName(std::string_view text)
{
    std::string_view protocol;
    if (const std::size_t slash = text.rfind('/'); slash != std::string_view::npos) {
        protocol = text.substr(0, slash);
        text.remove_prefix(slash + 1);
    }
    // The last colon, as an IPv6 host has its own: "[::1]:2.1" gives host "[::1]", number 2 and
    // screen 1.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    std::string_view host = text.substr(0, colon);
    std::string_view rest = text.substr(colon + 1);
    // host::N is DECnet, which no Linux X library speaks.
    if (!host.empty() && host.back() == ':' && (host.size() < 2 || host.front() != '[')) return std::nullopt;
    X11DisplayName name;
    if (const std::size_t dot = rest.find('.'); dot != std::string_view::npos) {
        if (!x11NameAllDigits(rest.substr(dot + 1))) return std::nullopt;
        name.screen = x11NameNumber(rest.substr(dot + 1));
        rest = rest.substr(0, dot);
    }
    if (!x11NameAllDigits(rest)) return std::nullopt;
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    name.number = x11NameNumber(rest);
    // A named protocol overrides the host: "tcp/unix:0" is a TCP host called unix, and "tcp/:0"
    // goes to localhost.
    name.local = protocol == "unix" || (protocol.empty() && (host.empty() || host == "unix"));
    if (!name.local) {
        if (!protocol.empty() && protocol != "tcp" && protocol != "inet" && protocol != "inet6") return std::nullopt;
        if (host.empty()) host = "localhost";
        name.host = std::string(host);
    }
    return name;
}

}  // namespace vantrel
