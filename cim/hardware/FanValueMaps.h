// Display texts of a fan's control modes. The single-value map and the map
// of the supported-modes list differ only in the name of the top range.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pelk {

// ControlMode and DesiredControlMode; code 1 has the empty text.
std::string controlModeText(std::uint16_t code);
// One entry of ControlModesSupported.
std::string controlModeSupportedText(std::uint16_t code);
std::vector<std::string> controlModesSupportedTexts(const std::vector<std::uint16_t>& codes);

}  // namespace pelk
