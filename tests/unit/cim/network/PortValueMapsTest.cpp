// The port, Wi-Fi and interface-type maps at their named codes and at the
// edges of their reserved ranges and gaps.
#include "cim/network/PortValueMaps.h"
#include "cim/core/ProtocolEndpointValueMaps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace pelk {
namespace {

// One row: a map, a code and its text. There is no name field, as the code itself is added to the
// failure message.
struct PortMapCase {
    std::string (*map)(std::uint16_t);
    // Sixteen bits wide, so 65535 in the table is the highest code a map can be given.
    std::uint16_t code;
    // Empty where the code falls in a gap, which differs from the reserved texts.
    const char* text;
};

// Three outcomes are kept apart: a named code, a code in a reserved range, and a gap that gives an
// empty text. Mixing up the last two is the likely slip when a range is edited.
TEST(PortValueMapsTest, NamedCodesReservedRangesAndGaps)
{
    // The interface type rows trace one map upwards: 225 to 4095 is IANA reserved, names run from
    // 4096 to 4115, gaps lie at 4116 to 4199 and 4301 to 4399 around the named 4200 and 4300, 4407
    // to 32767 is DMTF reserved and the rest is the vendor's. The port type maps differ at similar
    // codes: 15999 is a gap for Ethernet, while 78 is already reserved for Wi-Fi.
    const PortMapCase cases[] = {
        {linkTechnologyText, 2, "Ethernet"},
        {linkTechnologyText, 11, "Wireless LAN"},
        {linkTechnologyText, 12, ""},
        {usageRestrictionText, 1, ""},
        {usageRestrictionText, 4, "Not restricted"},
        {usageRestrictionText, 5, ""},
        {networkPortTypeText, 2, "Not Applicable"},
        {networkPortTypeText, 72, "DMTF Reserved"},
        {networkPortTypeText, 16000, "Vendor Reserved"},
        {wifiPortTypeText, 20, ""},
        {wifiPortTypeText, 73, "802.11n (Wi-Fi 4)"},
        {wifiPortTypeText, 77, "802.11be (Wi-Fi 7)"},
        {wifiPortTypeText, 78, "DMTF Reserved"},
        {wifiPortTypeText, 16000, "Vendor Reserved"},
        {ethernetPortTypeText, 57, "1000Base-KX"},
        {ethernetPortTypeText, 61, "1000Base-KX10GBase-KX4KR"},
        {ethernetPortTypeText, 306, "100GBase-KP4"},
        {ethernetPortTypeText, 2, ""},
        {ethernetPortTypeText, 99, ""},
        {ethernetPortTypeText, 15999, ""},
        {ethernetPortTypeText, 65535, "Vendor Reserved"},
        {ethernetCapabilityText, 3, "WakeOnLan"},
        {ethernetCapabilityText, 11, "S-Channel"},
        {ethernetCapabilityText, 40000, "DMTF Reserved"},
        {poePowerEntityTypeText, 3, "Powered Device"},
        {poePowerEntityTypeText, 4, "DMTF Reserved"},
        {bssTypeText, 1, ""},
        {bssTypeText, 3, "Infrastructure"},
        {bssTypeText, 40000, "DMTF Reserved"},
        {encryptionMethodText, 0, ""},
        {encryptionMethodText, 4, "CCMP"},
        {encryptionMethodText, 6, "DMTF Reserved"},
        {authenticationMethodText, 0, ""},
        {authenticationMethodText, 6, "WPA2 PSK"},
        {authenticationMethodText, 32768, "DMTF Reserved"},
        {protocolIfTypeName, 0, "Unknown"},
        {protocolIfTypeName, 41, "ISO 802.211c"},
        {protocolIfTypeName, 224, "Fcip"},
        {protocolIfTypeName, 225, "IANA Reserved"},
        {protocolIfTypeName, 4095, "IANA Reserved"},
        {protocolIfTypeName, 4096, "IPv4"},
        {protocolIfTypeName, 4115, "802.11h"},
        {protocolIfTypeName, 4116, ""},
        {protocolIfTypeName, 4199, ""},
        {protocolIfTypeName, 4200, "NFS"},
        {protocolIfTypeName, 4299, ""},
        {protocolIfTypeName, 4300, "NDMP"},
        {protocolIfTypeName, 4301, ""},
        {protocolIfTypeName, 4399, ""},
        {protocolIfTypeName, 4400, "Telnet"},
        {protocolIfTypeName, 4406, "HTTPS"},
        {protocolIfTypeName, 4407, "DMTF Reserved"},
        {protocolIfTypeName, 32767, "DMTF Reserved"},
        {protocolIfTypeName, 32768, "Vendor Reserved"},
        {protocolIfTypeName, 65535, "Vendor Reserved"},
    };
    for (const PortMapCase& c : cases) {
        // A failed expectation does not end the loop, so one run reports each row that is wrong.
        EXPECT_EQ(c.map(c.code), c.text) << "code " << c.code;
    }
}

}  // namespace
}  // namespace pelk
