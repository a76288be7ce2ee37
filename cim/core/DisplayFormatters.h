// Display texts of raw numbers and booleans for info records and text
// output: counts scaled to a unit (bit rates, byte sizes), plain byte
// counts, and the Yes/No and True/False words.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pelk {

// The value divided by the largest power of `base` not above it (at most the
// last unit's), with three decimals, a blank and that unit: 1536 in bytes is
// "1.500 KB". `units` holds at least one unit, the unscaled one first.
std::string formatScaledValue(std::uint64_t value, const std::vector<std::string>& units, std::uint64_t base);

// Bits per second, base 1000, "bps" up to "Tbps".
std::string formatBitRate(std::uint64_t bitsPerSecond);
// Bytes, base 1024, "Bytes" up to "EB".
std::string formatBytes(std::uint64_t bytes);
// The decimal digits and " bytes": "0 bytes", "4096 bytes".
std::string formatByteCount(std::uint64_t bytes);

std::string yesNoToString(bool value);
std::string trueFalseToString(bool value);

}  // namespace pelk
