#include "platform/PortText.h"

namespace platform {

namespace {

// More digits than 65535 has would only be leading zeros or out of range.
constexpr std::size_t kLongestPortText = 5;

}  // namespace

std::optional<std::uint16_t> portFromText(std::string_view text, PortZero zero) {
    if (text.empty() || text.size() > kLongestPortText) return std::nullopt;
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > 65535 || (value == 0 && zero == PortZero::Refused)) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

}  // namespace platform
