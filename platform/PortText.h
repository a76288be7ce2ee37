// The one reading of a port number written as text (a command-line value, a
// JSON value, a relay's endpoint): decimal digits only, nothing before or
// after them. A number reader that skips blanks or takes a sign would hand a
// connection a port nobody wrote ("+22", " 22", "22 ").
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// Whether 0 is a port for the caller: only where it documents 0 as "any free
// port" (a listener the system places), or where an option is taken as
// written and the command that uses it judges 0 by its own rule.
enum class PortZero { Refused, AnyFreePort, KeptAsWritten };

// The port `text` names: one to five decimal digits, 1 to 65535 (0 too unless
// PortZero::Refused); nothing for any other text, an empty one included.
std::optional<std::uint16_t> portFromText(std::string_view text, PortZero zero = PortZero::Refused);

}  // namespace platform
