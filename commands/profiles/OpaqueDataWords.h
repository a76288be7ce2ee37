// The number and token words of the opaque data commands: byte offsets,
// lengths and sizes, and lock tokens written as hexadecimal text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

// A whole unsigned decimal word within 64 bits: digits only, so a sign, a
// blank or a negative number is refused rather than sent wrapped around.
std::optional<std::uint64_t> parseByteCount(const std::string& word);

// A lock token: hexadecimal digits, two per byte in order, an optional "0x"
// or "0X" first; an odd count reads as if a 0 stood first ("7" is the byte
// 0x07). Nothing for an empty word or any other character.
std::optional<std::vector<std::uint8_t>> parseLockToken(const std::string& word);

// The token as the lock commands print it: two lower-case hexadecimal
// digits per byte, the form parseLockToken reads back.
std::string lockTokenText(const std::vector<std::uint8_t>& token);

}  // namespace vantrel
