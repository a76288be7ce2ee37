/*
 * Copies text byte by byte and writes control characters as printable escapes; the returning form
 * hands an empty string to the appending one.
 */
#include "events/TerminalText.h"

#include <cstdio>

namespace vantrel::events {
namespace {

void appendEscapedCode(std::string& out, unsigned code) {
    // Codes here stay below 0x100, so an escape takes four characters and the terminator.
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02x", code);
    out += hex;
}

}  // namespace

std::string escapeControlCharacters(std::string_view text) {
    std::string out;
    appendEscapedControlCharacters(out, text);
    return out;
}

void appendEscapedControlCharacters(std::string& out, std::string_view text) {
    out.reserve(out.size() + text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7f) {
            appendEscapedCode(out, byte);
        } else if (byte == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
            // U+0080..U+009F: terminals read CSI and OSC here too.
            appendEscapedCode(out, static_cast<unsigned char>(text[++i]));
        } else {
            out += text[i];
        }
    }
}

}  // namespace vantrel::events
