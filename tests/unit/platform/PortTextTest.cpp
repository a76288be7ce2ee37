// The one port-text rule: what names a port, and the texts a lenient number
// reader would have turned into one nobody wrote.
#include "platform/PortText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace platform {
namespace {

TEST(PortText, DigitsOnlyFromOneTo65535) {
    struct PortCase {
        std::string text;
        // No value here means the text is refused when the caller leaves the zero rule at its
        // default.
        std::optional<std::uint16_t> port;
        std::optional<std::uint16_t> zeroKept;  // with PortZero::AnyFreePort or KeptAsWritten
    };
    // Length and value are bounded separately: "00022" has five digits and gives 22, "000022" has
    // six and is refused though it too would come to 22, and "65536" has five but exceeds 16 bits.
    // The row with a NUL between two digits passes its length of 3, because a string built from
    // the bare literal would end at the NUL and hold only "2".
    const PortCase rows[] = {
        {"22", 22, 22},
        {"65535", 65535, 65535},
        {"1", 1, 1},
        {"00022", 22, 22},
        {"0", std::nullopt, 0},
        {"00000", std::nullopt, 0},
        {"65536", std::nullopt, std::nullopt},
        {"99999", std::nullopt, std::nullopt},
        {"000022", std::nullopt, std::nullopt},
        {"99999999999999999999", std::nullopt, std::nullopt},
        {"+22", std::nullopt, std::nullopt},
        {"-1", std::nullopt, std::nullopt},
        {"-0", std::nullopt, std::nullopt},
        {" 22", std::nullopt, std::nullopt},
        {"22 ", std::nullopt, std::nullopt},
        {"22\n", std::nullopt, std::nullopt},
        {"\t22", std::nullopt, std::nullopt},
        {"0x16", std::nullopt, std::nullopt},
        {"2e1", std::nullopt, std::nullopt},
        {"22.0", std::nullopt, std::nullopt},
        {"\xd9\xa2\xd9\xa2", std::nullopt, std::nullopt},  // Arabic-Indic "22"
        {"\xef\xbc\x92\xef\xbc\x92", std::nullopt, std::nullopt},  // full-width "22"
        {std::string("2\0" "2", 3), std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const PortCase& row : rows) {
        // The rows share the three checks below, so this trace tells which text failed.
        SCOPED_TRACE(row.text);
        EXPECT_EQ(portFromText(row.text), row.port);
        EXPECT_EQ(portFromText(row.text, PortZero::AnyFreePort), row.zeroKept);
        EXPECT_EQ(portFromText(row.text, PortZero::KeptAsWritten), row.zeroKept);
    }
}

}  // namespace
}  // namespace platform
