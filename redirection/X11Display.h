// Whether an X display opens for us, asked of its server: the connection a
// window program's X library makes (the display's socket or TCP port), the
// connection set-up of the X11 protocol with the MIT-MAGIC-COOKIE-1 of the
// authority file for that display, and the server's answer read whole. So a
// start that runs a window program refuses a display that would refuse the
// program (nothing there, a refused cookie, a server that does not answer)
// before it changes anything, though vantrel links no X library.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

// How long a display server is given to answer the set-up, as the viewer
// gives its own (LumikonCommandLine.h).
inline constexpr std::chrono::seconds kX11DisplayAnswerWait{9};

// A DISPLAY value taken apart as the X library takes it:
// [protocol/]host:number[.screen]; an empty host (or "unix", or the protocol
// "unix") is this machine's local socket.
struct X11DisplayName {
    bool local = false;
    // The host of a TCP display, without the brackets of an IPv6 address.
    std::string host;
    int number = 0;
};
std::optional<X11DisplayName> parseX11DisplayName(std::string_view text);

// The authorization the set-up carries: empty name and data for none.
struct X11Cookie {
    std::string name;
    std::string data;
};

// Authority file families (the address an entry holds).
inline constexpr std::uint16_t kX11FamilyInternet = 0;
inline constexpr std::uint16_t kX11FamilyInternet6 = 6;
inline constexpr std::uint16_t kX11FamilyLocal = 256;
inline constexpr std::uint16_t kX11FamilyWild = 65535;

// The MIT-MAGIC-COOKIE-1 entry of an authority file's bytes for a
// connection whose address is `family` and `address` (the host name for a
// local one) to display `number`: the first entry of that family and address
// or of any (FamilyWild) whose display number is that one or none. Nothing
// when there is none or the bytes end inside an entry before it.
std::optional<X11Cookie> findX11Cookie(std::string_view authority, std::uint16_t family, std::string_view address,
                                       int number);

// The client's set-up request, in this machine's byte order.
std::string x11SetupRequest(const X11Cookie& cookie);

// The server's answer to the set-up, from its first 8 bytes and what they
// announce (`rest`, their length in 4-byte units times 4).
struct X11SetupAnswer {
    enum class Kind { Success, Failed, Authenticate, Unknown };
    Kind kind = Kind::Unknown;
    // Failed and Authenticate: the server's reason, on one printable line.
    std::string reason;
};
// The number of bytes that follow the 8-byte head; nothing for a head of
// another length.
std::optional<std::size_t> x11SetupRestSize(std::string_view head);
X11SetupAnswer decodeX11SetupAnswer(std::string_view head, std::string_view rest);

// Why display `display` (a DISPLAY value) cannot be opened, as the end of a
// sentence ("could not connect to display :5; Invalid MIT-MAGIC-COOKIE-1
// key", "the display server did not answer within 9 seconds (DISPLAY
// host:1)"); empty when its server took our set-up. The authority file is
// XAUTHORITY's, else ~/.Xauthority. Blocks for `wait` at most (and for the
// name lookup of a TCP display's host); on an interruptible thread
// (platform/Interruption.h) a signal ends the wait and throws
// platform::EInterrupted.
std::string x11DisplayRefusal(const std::string& display,
                              std::chrono::milliseconds wait = kX11DisplayAnswerWait);

}  // namespace vantrel
