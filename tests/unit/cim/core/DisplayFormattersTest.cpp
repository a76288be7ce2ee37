// Scaled counts, byte counts and boolean words as the records show them.
#include "cim/core/DisplayFormatters.h"

#include <gtest/gtest.h>

#include <limits>
#include <locale>

namespace pelk {
namespace {

// Checks that numbers are shown with three decimals in a fitting unit, by steps of 1000 for bit
// rates and 1024 for bytes. One table runs each value through formatScaledValue with the unit
// lists given here and through formatBitRate and formatBytes, so these lists must stay in step
// with the units those two print. The other tests cover independence from the program locale,
// unscaled byte counts and boolean words.
const std::vector<std::string> kBitUnits = {"bps", "Kbps", "Mbps", "Gbps", "Tbps"};
const std::vector<std::string> kByteUnits = {"Bytes", "KB", "MB", "GB", "TB", "PB", "EB"};
constexpr std::uint64_t kLargest = std::numeric_limits<std::uint64_t>::max();

TEST(DisplayFormattersTest, ScaledValuesTakeTheLargestUnitNotAboveTheValue)
{
    struct Row {
        std::uint64_t value;
        const char* base1000;
        const char* base1024;
    };
    // The unit is chosen from the exact value, before rounding: 1048575 is one below 1024 * 1024
    // and stays in KB as 1023.999. Past the last unit the number simply grows, so 2^63 / 10^12
    // gives 9223372.037 Tbps.
    const std::vector<Row> rows = {
        {0, "0.000 bps", "0.000 Bytes"},
        {999, "999.000 bps", "999.000 Bytes"},
        {1000, "1.000 Kbps", "1000.000 Bytes"},
        {1023, "1.023 Kbps", "1023.000 Bytes"},
        {1024, "1.024 Kbps", "1.000 KB"},
        {1536, "1.536 Kbps", "1.500 KB"},
        {999999, "999.999 Kbps", "976.562 KB"},
        {1048575, "1.049 Mbps", "1023.999 KB"},
        {1500000, "1.500 Mbps", "1.431 MB"},
        {250000000, "250.000 Mbps", "238.419 MB"},
        {999999999999999ULL, "1000.000 Tbps", "909.495 TB"},
        {1000000000000000ULL, "1000.000 Tbps", "909.495 TB"},
        {1ULL << 63, "9223372.037 Tbps", "8.000 EB"},
        {kLargest, "18446744.074 Tbps", "16.000 EB"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(formatScaledValue(row.value, kBitUnits, 1000), row.base1000);
        EXPECT_EQ(formatBitRate(row.value), row.base1000);
        EXPECT_EQ(formatScaledValue(row.value, kByteUnits, 1024), row.base1024);
        EXPECT_EQ(formatBytes(row.value), row.base1024);
    }
}

// A program locale with decimal commas and digit grouping.
class GroupedCommas : public std::numpunct<char> {
protected:
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // Groups digits in threes, so under this locale a plain stream would print 1234567 as
    // 1.234.567.
    std::string do_grouping() const override { return "\3"; }
};

TEST(DisplayFormattersTest, TextsDoNotFollowTheProgramLocale)
{
    // The locale takes ownership of the facet, so the new needs no matching delete.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new GroupedCommas));
    // A single unit leaves nothing to scale to, so all seven digits reach the text and any
    // grouping would show.
    const std::string scaled = formatScaledValue(1234567, {"units"}, 1000000000);
    const std::string bytes = formatBytes(1536);
    // Restored before the checks, because the global locale would otherwise carry over into later
    // tests.
    std::locale::global(previous);
    EXPECT_EQ(scaled, "1234567.000 units");
    EXPECT_EQ(bytes, "1.500 KB");
}

TEST(DisplayFormattersTest, ByteCountsAndBooleanWords)
{
    EXPECT_EQ(formatByteCount(0), "0 bytes");
    EXPECT_EQ(formatByteCount(4096), "4096 bytes");
    EXPECT_EQ(formatByteCount(kLargest), "18446744073709551615 bytes");
    EXPECT_EQ(yesNoToString(true), "Yes");
    EXPECT_EQ(yesNoToString(false), "No");
    EXPECT_EQ(trueFalseToString(true), "True");
    EXPECT_EQ(trueFalseToString(false), "False");
}

}  // namespace
}  // namespace pelk
