// The X11 connection set-up as a window program's X library makes it: the
// request with the authority file's cookie, and the server's answer read
// whole (Success, Failed or Authenticate), a Success taken apart to its
// screens so that the display check asks for the screen the program opens.
#pragma once

#include "redirection/X11Authority.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

// The client's set-up request, in this machine's byte order.
std::string x11SetupRequest(const X11Cookie& cookie);

// The most a set-up answer may announce past its 8-byte head (its length
// field is 16 bits of 4-byte units).
inline constexpr std::size_t kX11SetupRestLimit = 65535 * 4;

// The server's answer to the set-up, from its first 8 bytes and what they
// announce (`rest`, their length in 4-byte units times 4).
struct X11SetupAnswer {
    // Broken: a Success whose parts do not add up to what arrived.
    enum class Kind { Success, Failed, Authenticate, Broken, Unknown };
    Kind kind = Kind::Unknown;
    // Failed and Authenticate: the server's reason, on one printable line;
    // Broken: what does not add up.
    std::string reason;
    // Success: the number of screens the server has.
    int screens = 0;
};

// The number of bytes that follow the 8-byte head; nothing for a head of
// another length.
std::optional<std::size_t> x11SetupRestSize(std::string_view head);

// The answer of `head` and `rest` (in this machine's byte order, which the
// request asked for). A Success must parse whole: its vendor, formats,
// screens, depths and visuals, their counts and lengths ending exactly where
// the rest ends, as announced in the head.
X11SetupAnswer decodeX11SetupAnswer(std::string_view head, std::string_view rest);

}  // namespace vantrel
