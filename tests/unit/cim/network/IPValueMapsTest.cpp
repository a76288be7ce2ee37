// The IP configuration value maps at their range edges: DHCP client states
// and options, the DNS client's options to use, the IP endpoint's maps and
// the narrower address-origin maps of the setting data.
#include "cim/network/IPValueMaps.h"

#include <gtest/gtest.h>

namespace pelk {
namespace {

// One row of the table: a map, a code and the text expected for it. A plain function pointer lets
// maps with the same signature share one table and one loop.
struct IPMapCase {
    // Shown only when a row fails, to tell which map and code it was.
    const char* name;
    std::string (*map)(std::uint16_t);
    std::uint16_t code;
    // An empty text stands for a code the map neither names nor counts as reserved; it is a valid
    // result and not an error.
    const char* text;
};

// Codes are picked next to each other where the answer changes. For the client state 8 gives
// "Bound" and 9 is already reserved; for the options 256 and 258 are reserved on both sides of
// 257, "End".
TEST(IPValueMapsTest, RangeEdges)
{
    // The origin maps differ on purpose of the table: code 11 is reserved in addressOriginText but
    // "cumulative configuration" in ipAssignmentAddressOriginText, and code 5 has no text in the
    // DHCP one. Swapping one map for another would therefore fail here.
    const IPMapCase cases[] = {
        {"client state 1", dhcpClientStateText, 1, "DMTF Reserved"},
        {"client state 8", dhcpClientStateText, 8, "Bound"},
        {"client state 9", dhcpClientStateText, 9, "DMTF Reserved"},
        {"client state 32768", dhcpClientStateText, 32768, "Vendor Specified"},
        {"option 3", dhcpOptionText, 3, "Subnet Mask"},
        {"option 53", dhcpOptionText, 53, "Lease Time"},
        {"option 64", dhcpOptionText, 64, "DMTF Reserved"},
        {"option 83", dhcpOptionText, 83, "DMTF Reserved"},
        {"option 84", dhcpOptionText, 84, "Relay Agent Information"},
        {"option 121", dhcpOptionText, 121, "DMTF Reserved"},
        {"option 256", dhcpOptionText, 256, "DMTF Reserved"},
        {"option 257", dhcpOptionText, 257, "End"},
        {"option 258", dhcpOptionText, 258, "DMTF Reserved"},
        {"option 40000", dhcpOptionText, 40000, "Vendor Reserved"},
        {"to use 6", dhcpOptionToUseText, 6, ""},
        {"to use 100", dhcpOptionToUseText, 100, "DMTF Reserved"},
        {"ifType 4096", ipProtocolIFTypeText, 4096, "IPv4"},
        {"ifType 4301", ipProtocolIFTypeText, 4301, "DMTF Reserved"},
        {"ifType 4200", ipProtocolIFTypeText, 4200, ""},
        {"ifType 6", ipProtocolIFTypeText, 6, ""},
        {"origin 4", addressOriginText, 4, "DHCP"},
        {"origin 11", addressOriginText, 11, "DMTF Reserved"},
        {"origin 40000", addressOriginText, 40000, "Vendor Reserved"},
        {"v6 type 2", ipv6AddressTypeText, 2, "Unspecified"},
        {"v6 type 9", ipv6AddressTypeText, 9, "DMTF Reserved"},
        {"v6 type 1", ipv6AddressTypeText, 1, ""},
        {"address type 3", ipAddressTypeText, 3, ""},
        {"version support 4", ipVersionSupportText, 4, ""},
        {"assignment origin 11", ipAssignmentAddressOriginText, 11, "cumulative configuration"},
        {"assignment origin 12", ipAssignmentAddressOriginText, 12, "DMTF Reserved"},
        {"dhcp origin 4", dhcpSettingAddressOriginText, 4, "DHCP"},
        {"dhcp origin 5", dhcpSettingAddressOriginText, 5, ""},
        {"dhcp origin 9", dhcpSettingAddressOriginText, 9, "DMTF Reserved"},
        {"dhcp origin 40000", dhcpSettingAddressOriginText, 40000, "Vendor Reserved"},
        {"dns origin 1", dnsSettingAddressOriginText, 1, "DMTF Reserved"},
        {"dns origin 2", dnsSettingAddressOriginText, 2, "Not Applicable"},
        {"setting ifType 4096", settingProtocolIFTypeText, 4096, "IPv4"},
        {"setting ifType 17", settingProtocolIFTypeText, 17, "DMTF Reserved"},
        {"setting ifType 4098", settingProtocolIFTypeText, 4098, ""},
        {"setting ifType 32768", settingProtocolIFTypeText, 32768, "Vendor Reserved"},
    };
    for (const IPMapCase& c : cases) {
        // The trace lasts for one pass of the loop, so a failure names its own row alone.
        SCOPED_TRACE(c.name);
        // The left side is a std::string, so the texts are compared by content and not by pointer.
        EXPECT_EQ(c.map(c.code), c.text);
    }
    // The list form maps code by code and keeps order and length: 6 has no text and yields an
    // empty string in second place, so the entries still line up with the codes.
    EXPECT_EQ(dhcpOptionsToUseText({8, 6, 40000, 100}),
              (std::vector<std::string>{"Domain Name Server", "", "Vendor Reserved", "DMTF Reserved"}));
    // The list form for received options goes through the full option map, where 3 and 53 have
    // names.
    EXPECT_EQ(dhcpOptionTexts({3, 8, 53}),
              (std::vector<std::string>{"Subnet Mask", "Domain Name Server", "Lease Time"}));
}

}  // namespace
}  // namespace pelk
