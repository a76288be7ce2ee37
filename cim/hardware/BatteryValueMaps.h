// Display texts of a battery's codes: its status (with the two power-source
// codes controllers report above the vendor line), its chemistry and its
// charging status. Pure functions.
#pragma once

#include <cstdint>
#include <string>

namespace pelk {

// 32769 "Battery Power", 32770 "AC Power", every other code as
// batteryStatusToString (cim/core/DeviceValueMaps.h).
std::string batteryStatusText(std::uint16_t code);
// 0 has no text; 9..32767 "DMTF Reserved", above "Vendor Specified".
std::string batteryChemistryText(std::uint16_t code);
// 1 has no text; 5..32767 "DMTF Reserved", above "Vendor Specified".
std::string chargingStatusText(std::uint16_t code);

}  // namespace pelk
