// Display texts of the sensor codes (SensorType, BaseUnits, RateUnits and the
// threshold codes of SupportedThresholds, EnabledThresholds and
// SettableThresholds). Pure functions; a code without a text gives the empty
// text, except the reserved ranges of SensorType.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pelk {

std::string sensorTypeText(std::uint16_t code);
// 0..67 name a unit; later codes have no text, reserved or not.
std::string baseUnitsText(std::uint16_t code);
std::string rateUnitsText(std::uint16_t code);
// 0..5: the name of the threshold property the code stands for.
std::string thresholdNameText(std::uint16_t code);
std::vector<std::string> thresholdNames(const std::vector<std::uint16_t>& codes);

}  // namespace pelk
