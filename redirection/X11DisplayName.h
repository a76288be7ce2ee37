// A DISPLAY value taken apart as the X library takes it, so that the display
// check connects where a window program would and asks for its screen.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

// [protocol/]host:number[.screen]; an empty host (or "unix", or the protocol
// "unix") is this machine's local socket.
struct X11DisplayName {
    bool local = false;
    // The host of a TCP display, without the brackets of an IPv6 address.
    std::string host;
    int number = 0;
    // The screen a program opens (0 when the name gives none).
    int screen = 0;
};

// Nothing for a value the X library would not open: no display number, a
// number or screen that is no decimal of at most 9 digits, DECnet's "::", a
// protocol other than unix, tcp, inet or inet6.
std::optional<X11DisplayName> parseX11DisplayName(std::string_view text);

}  // namespace vantrel
