// The power supply's input tables.
#include "cim/hardware/PowerSupplyValueMaps.h"

#include "cim/core/CodeRanges.h"
#include "cim/core/SnapshotTexts.h"

namespace pelk {

// Maps power supply input codes to display texts through small tables of code ranges. Each entry
// gives a first code, a last code and a text; here both ends are equal, so an entry covers one
// code.
std::string activeInputVoltageText(std::uint16_t code)
{
    return lookupCode({{1, 1, "Other"}, {2, 2, "Unknown"}, {3, 3, "Range 1"}, {4, 4, "Range 2"}, {5, 5, "Both"},
                       {6, 6, "Neither"}},
                      code);
}

std::string rangeSwitchingText(std::uint16_t code)
{
    return lookupCode({{1, 1, "Other"}, {2, 2, "Unknown"}, {3, 3, "Manual"}, {4, 4, "Autoswitch"},
                       {5, 5, "Wide Range"}, {6, 6, "Not Applicable"}},
                      code);
}

std::string nominalPhaseWiringText(std::uint32_t code)
{
    // Code 1 has no entry and gives the empty text, while 2 gives "A".
    return lookupCode({{0, 0, "Unknown"}, {2, 2, "A"}, {3, 3, "B"}, {4, 4, "C"}}, code);
}

std::vector<std::string> nominalPhaseWiringTexts(const std::vector<std::uint32_t>& codes)
{
    // The optional is built from a real list, so mapValues has a value to return, even for an
    // empty list.
    return *mapValues(std::optional<std::vector<std::uint32_t>>(codes), nominalPhaseWiringText);
}

}  // namespace pelk
