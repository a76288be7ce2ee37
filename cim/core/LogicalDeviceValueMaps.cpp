// The logical-device and capabilities value-map tables.
#include "cim/core/LogicalDeviceValueMaps.h"

#include "cim/core/CodeRanges.h"
#include "cim/core/ValueMaps.h"

namespace pelk {

std::string availabilityToString(std::uint16_t value)
{
    // Each row holds the first and last code of a range and its text, so a single code is written
    // twice. 0 and everything from 22 up match no row and give the empty text.
    return lookupCode({{1, 1, "Other"},
                       {2, 2, "Unknown"},
                       {3, 3, "Running/Full Power"},
                       {4, 4, "Warning"},
                       {5, 5, "In Test"},
                       {6, 6, "Not Applicable"},
                       {7, 7, "Power Off"},
                       {8, 8, "Off Line"},
                       {9, 9, "Off Duty"},
                       {10, 10, "Degraded"},
                       {11, 11, "Not Installed"},
                       {12, 12, "Install Error"},
                       {13, 13, "Power Save - Unknown"},
                       {14, 14, "Power Save - Low Power Mode"},
                       {15, 15, "Power Save - Standby"},
                       {16, 16, "Power Cycle"},
                       {17, 17, "Power Save - Warning"},
                       {18, 18, "Paused"},
                       {19, 19, "Not Ready"},
                       {20, 20, "Not Configured"},
                       {21, 21, "Quiesced"}},
                      value);
}

std::vector<std::string> availabilitiesToStrings(const std::vector<std::uint16_t>& values)
{
    return mapTexts(values, availabilityToString);
}

std::string statusInfoToString(std::uint16_t value)
{
    // "Unknown" is 2 here, as in Availability; 0 has no row and gives the empty text, as do codes
    // from 6 up.
    return lookupCode({{1, 1, "Other"}, {2, 2, "Unknown"}, {3, 3, "Enabled"}, {4, 4, "Disabled"},
                       {5, 5, "Not Applicable"}},
                      value);
}

std::string locationIndicatorToString(std::uint16_t value)
{
    // The numbering differs from the tables above: "Unknown" is 0, and 1 is a gap that gives the
    // empty text, so 2 means "On" here.
    return lookupCode({{0, 0, "Unknown"}, {2, 2, "On"}, {3, 3, "Off"}, {4, 4, "Not Supported"}}, value);
}

std::string stateAwarenessText(std::uint16_t value)
{
    // The last row runs to the top of the 16-bit range, so 4 and 40000 both read "DMTF Reserved".
    return lookupCode({{2, 2, "Implicit"}, {3, 3, "RequestStateChange"}, {4, 65535, "DMTF Reserved"}}, value);
}

std::vector<std::string> stateAwarenessTexts(const std::vector<std::uint16_t>& values)
{
    return mapTexts(values, stateAwarenessText);
}

std::vector<std::string> requestedStatesSupportedTexts(const std::vector<std::uint16_t>& values)
{
    // The wording has no table here: changing a text in requestedStateSupportedText changes this
    // list too.
    return mapTexts(values, requestedStateSupportedText);
}

}  // namespace pelk
