// The record an indicator LED is shown by: its snapshot and, when the LED's
// handle is at hand, the lists its capabilities support. The listing of all
// LEDs makes no association request: its records carry no capability lists.
#pragma once

#include "cim/hardware/IndicatorLEDHandle.h"
#include "cim/hardware/classes/CIM_IndicatorLED.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pelk {

struct IndicatorLEDInfo : CIM_IndicatorLEDSnapshot {
    // From the capabilities; all absent without them.
    std::optional<std::vector<std::uint16_t>> SupportedActivationStates;
    std::optional<std::vector<std::string>> SupportedActivationStatesTexts;
    std::optional<std::vector<std::string>> OtherSupportedIndicatedConditionDescriptions;
    std::optional<std::vector<std::uint16_t>> SupportedControlModes;
    std::optional<std::vector<std::string>> SupportedControlModesTexts;
    std::optional<std::vector<std::string>> OtherSupportedColorDescriptions;
    std::optional<std::vector<std::uint16_t>> SupportedColors;
    std::optional<std::vector<std::string>> SupportedColorsTexts;
    std::optional<std::vector<std::string>> SupportedControlPatterns;
};

// The record of the snapshot, its Color text from the code alone (code 1 is
// "Other", never the description); with a handle, the capability lists of the
// LED's capabilities (looked up once per handle). A failure of that lookup,
// whatever its cause, leaves every capability list absent and the rest of
// the record intact: the LED is still shown.
IndicatorLEDInfo makeIndicatorLEDInfo(const CIM_IndicatorLEDSnapshot& snapshot, IndicatorLEDHandle* handle);

// One record per LED, in enumeration order, without capability lists; nothing
// when the enumeration request fails. Errors fetching further LEDs pass.
std::optional<std::vector<IndicatorLEDInfo>> collectIndicatorLEDInfo(IClient* client);

}  // namespace pelk
