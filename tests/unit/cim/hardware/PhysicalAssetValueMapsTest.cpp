// The value maps of the physical classes at their edges: where a named list
// ends, where the reserved ranges split, and the maps that look alike but
// differ (the two chassis maps, the two voltage maps).
#include "cim/hardware/ConnectorValueMaps.h"
#include "cim/hardware/FrameValueMaps.h"
#include "cim/hardware/MemoryChipValueMaps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

namespace pelk {
namespace {

// Compares the text functions of the physical classes with tables of code and expected text. The
// sixteen-bit maps share AssetMapCase and one loop; the eight-bit memory form factor has its own
// test because its parameter type does not fit the function pointer. Rows sit where a map changes
// behaviour, so a shifted table index or range limit shows up as a wrong text. map repeats the
// function's name as text, since the pointer cannot tell a failure message which map was called.
struct AssetMapCase {
    const char* map;
    std::string (*text)(std::uint16_t);
    std::uint16_t code;
    const char* expected;
};

// Many limits have a row on either side. chassisTypeText names 25 and gives an empty text at 26,
// while chassisPackageTypeText answers "DMTF Reserved" at 37 and 32767 and "Vendor Reserved" at
// 32768. memoryTypeText and connectorLayoutText split earlier, at 32568, so the limit cannot be
// shared. Code 23 is "Rack Mount Chassis" in one chassis map and "SMBIOS Reserved" in the other.
// The voltage maps differ at 4: empty for vcc, "12V" for vpp.
constexpr AssetMapCase kCases[] = {
    {"chassisTypeText", chassisTypeText, 0, ""},
    {"chassisTypeText", chassisTypeText, 3, "Desktop"},
    {"chassisTypeText", chassisTypeText, 23, "Rack Mount Chassis"},
    {"chassisTypeText", chassisTypeText, 25, "Multi-system Chassis"},
    {"chassisTypeText", chassisTypeText, 26, ""},
    {"chassisPackageTypeText", chassisPackageTypeText, 0, "Unknown"},
    {"chassisPackageTypeText", chassisPackageTypeText, 2, "SMBIOS Reserved"},
    {"chassisPackageTypeText", chassisPackageTypeText, 3, "Desktop"},
    {"chassisPackageTypeText", chassisPackageTypeText, 23, "SMBIOS Reserved"},
    {"chassisPackageTypeText", chassisPackageTypeText, 24, "Sealed-Case PC"},
    {"chassisPackageTypeText", chassisPackageTypeText, 29, "SMBIOS Reserved"},
    {"chassisPackageTypeText", chassisPackageTypeText, 36, "Stick PC"},
    {"chassisPackageTypeText", chassisPackageTypeText, 37, "DMTF Reserved"},
    {"chassisPackageTypeText", chassisPackageTypeText, 32767, "DMTF Reserved"},
    {"chassisPackageTypeText", chassisPackageTypeText, 32768, "Vendor Reserved"},
    {"chassisPackageTypeText", chassisPackageTypeText, 65535, "Vendor Reserved"},
    {"threeStateText", threeStateText, 0, "Unknown"},
    {"threeStateText", threeStateText, 2, "False"},
    {"threeStateText", threeStateText, 3, ""},
    {"inputCurrentTypeText", inputCurrentTypeText, 3, "DC"},
    {"servicePhilosophyText", servicePhilosophyText, 2, "Service From Top"},
    {"servicePhilosophyText", servicePhilosophyText, 9, ""},
    {"securityBreachText", securityBreachText, 0, ""},
    {"securityBreachText", securityBreachText, 5, "Breach Successful"},
    {"rackTypeText", rackTypeText, 1, "Standard 19 Inch"},
    {"rackTypeText", rackTypeText, 5, ""},
    {"formFactorText", formFactorText, 24, "Die"},
    {"formFactorText", formFactorText, 25, ""},
    {"memoryTypeText", memoryTypeText, 26, "DDR4"},
    {"memoryTypeText", memoryTypeText, 37, "MRDIMM"},
    {"memoryTypeText", memoryTypeText, 38, "DMTF Reserved"},
    {"memoryTypeText", memoryTypeText, 32567, "DMTF Reserved"},
    {"memoryTypeText", memoryTypeText, 32568, "Vendor Reserved"},
    {"memoryTypeText", memoryTypeText, 40000, "Vendor Reserved"},
    {"memoryTechnologyText", memoryTechnologyText, 0, "Reserved"},
    {"memoryTechnologyText", memoryTechnologyText, 9, ""},
    {"slotConnectorTypeText", slotConnectorTypeText, 123, "CXL Flexbus 1.0"},
    {"slotConnectorTypeText", slotConnectorTypeText, 72, ""},
    {"vccMixedVoltageText", vccMixedVoltageText, 2, "3.3V"},
    {"vccMixedVoltageText", vccMixedVoltageText, 4, ""},
    {"vppMixedVoltageText", vppMixedVoltageText, 4, "12V"},
    {"maxLinkWidthText", maxLinkWidthText, 0, "Unknown"},
    {"maxLinkWidthText", maxLinkWidthText, 1, ""},
    {"maxLinkWidthText", maxLinkWidthText, 7, "x16"},
    {"maxLinkWidthText", maxLinkWidthText, 9, "DMTF Reserved"},
    {"connectorGenderText", connectorGenderText, 1, ""},
    {"connectorGenderText", connectorGenderText, 3, "Female"},
    {"connectorElectricalText", connectorElectricalText, 8, "Unshielded"},
    {"connectorElectricalText", connectorElectricalText, 9, ""},
    {"connectorLayoutText", connectorLayoutText, 23, "PCI-E x16"},
    {"connectorLayoutText", connectorLayoutText, 25, "PCI-E x64"},
    {"connectorLayoutText", connectorLayoutText, 26, "DMTF Reserved"},
    {"connectorLayoutText", connectorLayoutText, 32567, "DMTF Reserved"},
    {"connectorLayoutText", connectorLayoutText, 32568, "Vendor Reserved"},
};

TEST(PhysicalAssetValueMapsTest, EdgesOfEveryMap)
{
    for (const AssetMapCase& c : kCases) {
        // The functions return std::string, so this compares characters and not pointers, and an
        // unnamed code has to give exactly the empty text.
        EXPECT_EQ(c.text(c.code), c.expected) << c.map << "(" << c.code << ")";
    }
}

TEST(PhysicalAssetValueMapsTest, MemoryFormFactorIsAnEightBitCode)
{
    // Codes stop at 255, and the reserved range runs up to that end without a vendor part: 20 is
    // the first code after the named ones. Code 0 has no name and gives the empty text.
    const std::pair<std::uint8_t, const char*> cases[] = {
        {0, ""}, {8, "Propriatary Card"}, {19, "CSODIMM"}, {20, "DMTF Reserved"}, {255, "DMTF Reserved"}};
    for (const auto& [code, expected] : cases) {
        // std::uint8_t would be streamed as a character, so the cast makes the failure message
        // show the number.
        EXPECT_EQ(memoryFormFactorText(code), expected) << int(code);
    }
}

}  // namespace
}  // namespace pelk
