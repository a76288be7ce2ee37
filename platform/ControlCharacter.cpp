/*
 * Finds control characters and writes them as visible codes. controlCharacterLength alone decides
 * what counts as one; the escaping loop steps through the text by the length it returns and copies
 * the other bytes one at a time.
 */
#include "platform/ControlCharacter.h"

namespace platform {

namespace {

constexpr unsigned char kDelete = 0x7f;
// U+0080 to U+009F in UTF-8: 0xC2 followed by 0x80 to 0x9F.
constexpr unsigned char kC1Lead = 0xc2;
constexpr unsigned char kC1First = 0x80;
constexpr unsigned char kC1Last = 0x9f;
constexpr char kHexDigits[] = "0123456789abcdef";

void appendEscapedCode(std::string& out, unsigned char code) {
    out += "\\x";
    // The high half of the byte comes first: 0x0a gives "0" and "a".
    out += kHexDigits[code >> 4];
    out += kHexDigits[code & 0x0f];
}

}  // namespace

std::size_t controlCharacterLength(std::string_view text, std::size_t at) {
    if (at >= text.size()) return 0;
    // Where char is signed, bytes from 0x80 up would be negative and pass the test below as C0
    // controls.
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x20 || byte == kDelete) return 1;
    // A lead byte that ends the text has no second byte to judge and counts as ordinary.
    if (byte != kC1Lead || at + 1 == text.size()) return 0;
    const auto next = static_cast<unsigned char>(text[at + 1]);
    return next >= kC1First && next <= kC1Last ? 2 : 0;
}

std::string escapeControlCharacters(std::string_view text) {
    std::string out;
    appendEscapedControlCharacters(out, text);
    return out;
}

void appendEscapedControlCharacters(std::string& out, std::string_view text) {
    out.reserve(out.size() + text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = controlCharacterLength(text, at);
        if (length == 0) {
            out += text[at++];
            continue;
        }
        // A C1 control is shown by its code point, the byte after its lead.
        at += length;
        appendEscapedCode(out, static_cast<unsigned char>(text[at - 1]));
    }
}

}  // namespace platform
