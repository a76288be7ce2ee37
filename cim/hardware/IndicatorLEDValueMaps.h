// Display texts of an indicator LED's codes and of the codes its capabilities
// list. The maps of supported values differ from the LED's own in the codes
// that cannot be supported (0 and 2 have the empty text there). Pure
// functions; a code without a text gives the empty text.
#pragma once

#include <cstdint>
#include <string>

namespace pelk {

std::string indicatedConditionText(std::uint16_t code);
// Color; code 1 takes OtherColorDescription in the snapshot when present.
std::string ledColorText(std::uint16_t code);
// ControlMode and each SupportedControlModes entry; 0 and 1 are empty.
std::string ledControlModeText(std::uint16_t code);
// ActivationState and DefaultActivationState; 1 is empty.
std::string activationStateText(std::uint16_t code);

std::string supportedIndicatedConditionText(std::uint16_t code);
std::string supportedColorText(std::uint16_t code);
// Unlike activationStateText, 0 is empty here.
std::string supportedActivationStateText(std::uint16_t code);

}  // namespace pelk
