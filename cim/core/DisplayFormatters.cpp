// Scaled counts, byte counts and boolean words.
#include "cim/core/DisplayFormatters.h"

#include <iomanip>
#include <locale>
#include <sstream>

namespace pelk {

std::string formatScaledValue(std::uint64_t value, const std::vector<std::string>& units, std::uint64_t base)
{
    // `divisor` stays equal to `base` to the power of `unit`, so the two must move together.
    // 1000000 at base 1000 steps twice and gives "1.000 Mbps".
    std::size_t unit = 0;
    std::uint64_t divisor = 1;
    // Comparing value / base with the divisor instead of value with
    // divisor * base keeps every product within 64 bits.
    while (base > 1 && unit + 1 < units.size() && value / base >= divisor) {
        divisor *= base;
        ++unit;
    }
    std::ostringstream text;
    // The classic locale keeps the decimal point and leaves out digit grouping, whatever global
    // locale the program has set.
    text.imbue(std::locale::classic());
    // Unscaled values get the three decimals too: 512 bytes reads "512.000 Bytes".
    text << std::fixed << std::setprecision(3)
         << static_cast<double>(value) / static_cast<double>(divisor) << ' ' << units[unit];
    return text.str();
}

std::string formatBitRate(std::uint64_t bitsPerSecond)
{
    static const std::vector<std::string> kUnits = {"bps", "Kbps", "Mbps", "Gbps", "Tbps"};
    return formatScaledValue(bitsPerSecond, kUnits, 1000);
}

std::string formatBytes(std::uint64_t bytes)
{
    // The largest 64-bit count is just under 16 EB, so this list needs no further unit.
    static const std::vector<std::string> kUnits = {"Bytes", "KB", "MB", "GB", "TB", "PB", "EB"};
    return formatScaledValue(bytes, kUnits, 1024);
}

std::string formatByteCount(std::uint64_t bytes) { return std::to_string(bytes) + " bytes"; }

std::string yesNoToString(bool value) { return value ? "Yes" : "No"; }

std::string trueFalseToString(bool value) { return value ? "True" : "False"; }

}  // namespace pelk
