// The battery value-map tables.
#include "cim/hardware/BatteryValueMaps.h"

#include "cim/core/CodeRanges.h"
#include "cim/core/DeviceValueMaps.h"

namespace pelk {

// Turns battery codes into display texts, each function on its own and without state. Chemistry
// and charging status are looked up in local range tables, while the status settles two codes
// itself and leaves the rest to the table shared with other devices.
std::string batteryStatusText(std::uint16_t code)
{
    if (code == 32769) {
        return "Battery Power";
    }
    if (code == 32770) {
        return "AC Power";
    }
    return batteryStatusToString(code);
}

std::string batteryChemistryText(std::uint16_t code)
{
    // Here 1 is "Other" and 2 is "Unknown", and 0 has no row, so 0 gives the empty text.
    return lookupCode({{1, 1, "Other"},
                       {2, 2, "Unknown"},
                       {3, 3, "Lead Acid"},
                       {4, 4, "Nickel Cadmium"},
                       {5, 5, "Nickel Metal Hydride"},
                       {6, 6, "Lithium-ion"},
                       {7, 7, "Zinc air"},
                       {8, 8, "Lithium Polymer"},
                       {9, 32767, "DMTF Reserved"},
                       {32768, 65535, "Vendor Specified"}},
                      code);
}

std::string chargingStatusText(std::uint16_t code)
{
    // Code 1 falls between the rows and stays empty; 5 already reads "DMTF Reserved".
    return lookupCode({{0, 0, "Unknown"},
                       {2, 2, "Charging"},
                       {3, 3, "Discharging"},
                       {4, 4, "Idle"},
                       {5, 32767, "DMTF Reserved"},
                       {32768, 65535, "Vendor Specified"}},
                      code);
}

}  // namespace pelk
