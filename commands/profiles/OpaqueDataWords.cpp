// Opaque data command words.
#include "commands/profiles/OpaqueDataWords.h"

#include <charconv>

namespace vantrel {

namespace {

// Converts between command words and values: decimal text to a 64-bit count, and hexadecimal text
// to lock token bytes and back. The parsers return nothing for a word they cannot read in full, so
// callers can refuse it by name. hexDigit gives -1 for a character that is not a hexadecimal
// digit, which parseLockToken checks before joining two digits.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

std::optional<std::uint64_t> parseByteCount(const std::string& word)
{
    std::uint64_t value = 0;
    const char* last = word.data() + word.size();
    const auto [end, error] = std::from_chars(word.data(), last, value, 10);
    // A number too large for 64 bits sets error, and "12x" stops at the x, leaving end short of
    // last.
    if (word.empty() || error != std::errc() || end != last) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::vector<std::uint8_t>> parseLockToken(const std::string& word)
{
    std::string digits = word;
    // A bare "0x" keeps its prefix and then fails on the x.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits.erase(0, 2);
    }
    if (digits.empty()) {
        return std::nullopt;
    }
    // Padding in front keeps digits[i + 1] in range below: "0xabc" becomes "0abc", the bytes 0x0a
    // and 0xbc.
    if (digits.size() % 2 != 0) {
        digits.insert(digits.begin(), '0');
    }
    std::vector<std::uint8_t> token;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        const int high = hexDigit(digits[i]);
        const int low = hexDigit(digits[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        token.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return token;
}

std::string lockTokenText(const std::vector<std::uint8_t>& token)
{
    static constexpr char kHexDigits[] = "0123456789abcdef";
    std::string text;
    for (std::uint8_t byte : token) {
        text += kHexDigits[byte >> 4];
        text += kHexDigits[byte & 0x0f];
    }
    return text;
}

}  // namespace vantrel
