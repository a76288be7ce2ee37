// Display texts of the codes every logical device carries (Availability,
// StatusInfo, AdditionalAvailability, LocationIndicator) and of the code
// lists of every enabled-logical-element capabilities class. Pure functions;
// a code without a row gives the empty text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pelk {

std::string availabilityToString(std::uint16_t value);
std::vector<std::string> availabilitiesToStrings(const std::vector<std::uint16_t>& values);
std::string statusInfoToString(std::uint16_t value);
std::string locationIndicatorToString(std::uint16_t value);

// StateAwareness: 0 and 1 have no text, and there is no vendor range.
std::string stateAwarenessText(std::uint16_t value);
std::vector<std::string> stateAwarenessTexts(const std::vector<std::uint16_t>& values);
// RequestedStatesSupported, through requestedStateSupportedText.
std::vector<std::string> requestedStatesSupportedTexts(const std::vector<std::uint16_t>& values);

}  // namespace pelk
