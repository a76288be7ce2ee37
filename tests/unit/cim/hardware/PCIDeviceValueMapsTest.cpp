// The PCI, controller and watchdog value maps at their edges: first and last
// named codes, the reserved ranges, and the codes past the end of a table.
#include "cim/hardware/PCIDeviceValueMaps.h"
#include "cim/hardware/WatchdogValueMaps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelk {
namespace {

// Checks code-to-text functions by running a table of function, code and expected text through one
// loop, then checks the list form of the capability map separately. The functions share one
// pointer type, so a new map with a 16-bit code needs only rows, while one with another parameter
// type needs a wrapper such as classCode. An expected empty text marks a code with no name.
struct PCIMapCase {
    std::string (*map)(std::uint16_t);
    std::uint16_t code;
    const char* text;
};

// pciClassCodeText takes an 8-bit code, so it does not fit the pointer in PCIMapCase directly. The
// cast keeps the low eight bits: rows must stay at 255 or below, since 256 would arrive as 0.
std::string classCode(std::uint16_t code) { return pciClassCodeText(static_cast<std::uint8_t>(code)); }

TEST(PCIDeviceValueMapsTest, CodesAtTheEdgesOfEveryTable)
{
    const std::vector<PCIMapCase> cases = {
        {pciCapabilityText, 0, "Unknown"},
        {pciCapabilityText, 17, "Supports PCIe Gen 5"},
        {pciCapabilityText, 18, "DMTF Reserved"},
        {pciCapabilityText, 32767, "DMTF Reserved"},
        {pciCapabilityText, 32768, "Vendor Reserved"},
        {pciCapabilityText, 65535, "Vendor Reserved"},
        {deviceSelectTimingText, 0, "Unknown"},
        {deviceSelectTimingText, 5, "Reserved"},
        {deviceSelectTimingText, 6, ""},
        {classCode, 0, "Pre 2.0"},
        {classCode, 5, "Memory"},
        {classCode, 17, "Data Acquisition and Signal Processing"},
        {classCode, 18, "PCI Reserved"},
        {classCode, 254, "PCI Reserved"},
        {classCode, 255, "Other"},
        {interruptPinText, 0, "None"},
        {interruptPinText, 1, "INTA#"},
        {interruptPinText, 5, "Unknown"},
        {interruptPinText, 6, ""},
        {protocolSupportedText, 0, ""},
        {protocolSupportedText, 1, "Other"},
        {protocolSupportedText, 5, "PCI"},
        {protocolSupportedText, 44, "TWIRP (two-way infrared)"},
        {protocolSupportedText, 48, "Serial ATA"},
        {protocolSupportedText, 51, "DDR5"},
        {protocolSupportedText, 52, ""},
        {monitoredEntityTypeText, 0, "Unknown"},
        {monitoredEntityTypeText, 8, "Service Processor"},
        {monitoredEntityTypeText, 9, ""},
        {actionOnExpirationText, 2, "None - Status Only"},
        {actionOnExpirationText, 5, "System Power Off, then On"},
        {actionOnExpirationText, 8, "Reset Monitored Entity"},
        {actionOnExpirationText, 9, ""},
        {actionOnExpirationText, 65535, ""},
    };
    for (const PCIMapCase& c : cases) {
        EXPECT_EQ(c.map(c.code), c.text) << c.code;
    }
}

TEST(PCIDeviceValueMapsTest, CapabilityListKeepsOrderAndReservedCodes)
{
    // One text comes out per code, so positions still match: 18 is the first code past the named
    // ones and 40000 lies above the 32768 split, yet neither is dropped.
    EXPECT_EQ(pciCapabilitiesTexts({2, 13, 18, 40000}),
              (std::vector<std::string>{"Supports 66MHz", "Supports PCIe", "DMTF Reserved", "Vendor Reserved"}));
    EXPECT_TRUE(pciCapabilitiesTexts({}).empty());
}

}  // namespace
}  // namespace pelk
