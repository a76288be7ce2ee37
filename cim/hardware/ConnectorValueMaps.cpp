// The connector and slot value-map tables.
#include "cim/hardware/ConnectorValueMaps.h"

#include "cim/core/CodeRanges.h"

#include <array>

namespace pelk {

// Gives the texts of connector and slot codes through independent, stateless functions. Most look
// the code up in a small range table, where a code outside the rows gives the empty text; the
// layout indexes an array by the code instead and adds the reserved ranges by hand.
std::string slotConnectorTypeText(std::uint16_t code)
{
    return code == 123 ? "CXL Flexbus 1.0" : "";
}

std::string vccMixedVoltageText(std::uint16_t code)
{
    return lookupCode({{0, 0, "Unknown"}, {1, 1, "Other"}, {2, 2, "3.3V"}, {3, 3, "5V"}}, code);
}

std::string vppMixedVoltageText(std::uint16_t code)
{
    // Differs from the Vcc table by one row: 4 is "12V" here and empty there.
    return lookupCode({{0, 0, "Unknown"}, {1, 1, "Other"}, {2, 2, "3.3V"}, {3, 3, "5V"}, {4, 4, "12V"}}, code);
}

std::string maxLinkWidthText(std::uint16_t code)
{
    // The code is not the lane count: 4 happens to be "x4", but 5 is "x8" and 8 is "x32". The
    // reserved row runs to 65535, so no vendor range follows.
    return lookupCode({{0, 0, "Unknown"},
                       {2, 2, "x1"},
                       {3, 3, "x2"},
                       {4, 4, "x4"},
                       {5, 5, "x8"},
                       {6, 6, "x12"},
                       {7, 7, "x16"},
                       {8, 8, "x32"},
                       {9, 65535, "DMTF Reserved"}},
                      code);
}

std::string connectorGenderText(std::uint16_t code)
{
    return lookupCode({{0, 0, "Unknown"}, {2, 2, "Male"}, {3, 3, "Female"}}, code);
}

std::string connectorElectricalText(std::uint16_t code)
{
    return lookupCode({{0, 0, "Unknown"},
                       {1, 1, "Other"},
                       {2, 2, "Single Ended"},
                       {3, 3, "Differential"},
                       {4, 4, "Low Voltage Differential"},
                       {5, 5, "Optical"},
                       {6, 6, "Copper"},
                       {7, 7, "Shielded"},
                       {8, 8, "Unshielded"}},
                      code);
}

std::string connectorLayoutText(std::uint16_t code)
{
    // The position is the code, so the order must not change: 19 gives "PCI-E x1" and 25 "PCI-E
    // x64". The stated size must match the number of texts, as missing ones would be null
    // pointers.
    static constexpr std::array<const char*, 26> kTexts = {
        "Unknown",     "Other",    "RS232",      "BNC",      "RJ11",     "RJ45",     "DB9",
        "Slot",        "SCSI High Density", "SCSI Low Density", "Ribbon", "AUI", "Fiber SC",
        "Fiber ST",    "FDDI-MIC", "Fiber-RTMJ", "PCI",      "PCI-X",    "PCI-E",    "PCI-E x1",
        "PCI-E x2",    "PCI-E x4", "PCI-E x8",   "PCI-E x16", "PCI-E x32", "PCI-E x64"};
    if (code < kTexts.size()) {
        return kTexts[code];
    }
    // Reached from 26 on; 32567 is the last "DMTF Reserved" code.
    return code < 32568 ? "DMTF Reserved" : "Vendor Reserved";
}

}  // namespace pelk
