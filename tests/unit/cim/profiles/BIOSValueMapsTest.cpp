// The BIOS value maps, at the edges of their ranges.
#include "cim/profiles/BIOSValueMaps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelk {
namespace {

// Runs the text functions of the BIOS value maps through one table, using codes on both sides of
// the points where the answer changes. The functions share one signature so that a loop can call
// them through a pointer, and a code outside a map is expected to give an empty string.
TEST(BIOSValueMapsTest, CodesAndRangeEdges)
{
    struct Row {
        const char* map;
        std::string (*text)(std::uint32_t);
        std::uint32_t code;
        const char* expected;
    };
    // softwareElementStateText takes 16 bits, so this lambda adapts it to the table's signature.
    // The cast would cut off higher bits, so rows that use it need codes up to 65535.
    const auto state = [](std::uint32_t code) { return softwareElementStateText(static_cast<std::uint16_t>(code)); };
    // Similar maps differ: 5 is "Unicode" in one encoding map and "UTF16" in the other, and 65536
    // is "Vendor Reserved" for StringType but has no text for SetBIOSAttribute.
    const std::vector<Row> rows = {
        {"StringType", stringTypeText, 0, "Unknown"},
        {"StringType", stringTypeText, 1, ""},
        {"StringType", stringTypeText, 5, "regex"},
        {"StringType", stringTypeText, 6, "DMTF Reserved"},
        {"StringType", stringTypeText, 65535, "DMTF Reserved"},
        {"StringType", stringTypeText, 65536, "Vendor Reserved"},
        {"StringType", stringTypeText, 70000, "Vendor Reserved"},
        {"PasswordEncoding", biosPasswordEncodingText, 0, ""},
        {"PasswordEncoding", biosPasswordEncodingText, 1, ""},
        {"PasswordEncoding", biosPasswordEncodingText, 2, "ascii"},
        {"PasswordEncoding", biosPasswordEncodingText, 5, "Unicode"},
        {"PasswordEncoding", biosPasswordEncodingText, 65536, "Vendor Reserved"},
        {"SupportedPasswordEncodings", supportedPasswordEncodingText, 5, "UTF16"},
        {"SupportedPasswordEncodings", supportedPasswordEncodingText, 4, "pin"},
        {"SupportedPasswordEncodings", supportedPasswordEncodingText, 1, ""},
        {"SoftwareElementState", state, 3, "Running"},
        {"SoftwareElementState", state, 4, ""},
        {"SetBIOSAttribute", setBIOSAttributeReturnToString, 0, "Completed with No Error"},
        {"SetBIOSAttribute", setBIOSAttributeReturnToString, 1, "Not Supported"},
        {"SetBIOSAttribute", setBIOSAttributeReturnToString, 2, "Error"},
        {"SetBIOSAttribute", setBIOSAttributeReturnToString, 4096, "DMTF Reserved"},
        {"SetBIOSAttribute", setBIOSAttributeReturnToString, 32767, "DMTF Reserved"},
        {"SetBIOSAttribute", setBIOSAttributeReturnToString, 32768, "Vendor Reserved"},
        {"SetBIOSAttribute", setBIOSAttributeReturnToString, 65535, "Vendor Reserved"},
        {"SetBIOSAttribute", setBIOSAttributeReturnToString, 65536, ""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.text(row.code), row.expected) << row.map << " " << row.code;
    }
}

}  // namespace
}  // namespace pelk
