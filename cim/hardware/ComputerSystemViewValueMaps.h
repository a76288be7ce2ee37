// Display texts of the codes the physical computer system view carries of its
// own: power utilisation, the numeric sensors' units and types, the record
// logs and the dedicated roles (the processor family has its own table,
// ViewProcessorFamilyMap.h). Pure functions; a code
// that a map does not name gives the empty text unless a reserved range
// covers it.
#pragma once

#include <cstdint>
#include <string>

namespace pelk {

// An element of PowerUtilizationModesSupported: 3 and 4 named, reserved
// ranges from 5; 0..2 empty ("None" is a mode, never a supported one).
std::string supportedPowerUtilizationModeText(std::uint16_t code);
// PowerUtilizationMode: 2..4 named, reserved ranges from 5; 0 and 1 empty.
std::string powerUtilizationModeText(std::uint16_t code);
// The numeric sensor BaseUnits 0..66; every later code is empty.
std::string viewBaseUnitsText(std::uint16_t code);
// The numeric sensor SensorType 0..15; 16 and up fall in the reserved ranges.
std::string viewSensorTypeText(std::uint16_t code);
std::string logOverWritePolicyText(std::uint16_t code);
// Dedicated 0..38 as CIM_ComputerSystem names them; 39..32567 "DMTF Reserved",
// 32568 and up "Vendor Reserved".
std::string viewDedicatedText(std::uint16_t code);

}  // namespace pelk
