// The indicator LED tables.
#include "cim/hardware/IndicatorLEDValueMaps.h"

#include "cim/core/CodeRanges.h"

namespace pelk {

// Turns the codes of an LED and of its capability lists into display text through lookupCode, with
// tables whose rows give first code, last code and text. Rows with equal bounds name one code, and
// the two wide rows that end each table cover the reserved ranges. The functions share no state
// and do not call each other, so a name found both in an LED table and in its supported
// counterpart has to be changed in both.
std::string indicatedConditionText(std::uint16_t code)
{
    return lookupCode({{0, 0, "Unknown"}, {1, 1, "Other"}, {2, 2, "Not Applicable"}, {3, 3, "Location"},
                       {4, 4, "Attention"}, {5, 5, "Activity"}, {6, 6, "Powered On"}, {7, 7, "Fault"},
                       {8, 32767, "DMTF Reserved"}, {32768, 65535, "Vendor Reserved"}},
                      code);
}

// Code 12 falls in the row from 10 to 32767 and reads "DMTF Reserved", while 40000 reads "Vendor
// Reserved".
std::string ledColorText(std::uint16_t code)
{
    return lookupCode({{0, 0, "Unknown"}, {1, 1, "Other"}, {2, 2, "Not Applicable"}, {3, 3, "White"}, {4, 4, "Red"},
                       {5, 5, "Green"}, {6, 6, "Blue"}, {7, 7, "Orange"}, {8, 8, "Yellow"}, {9, 9, "Black"},
                       {10, 32767, "DMTF Reserved"}, {32768, 65535, "Vendor Reserved"}},
                      code);
}

std::string ledControlModeText(std::uint16_t code)
{
    return lookupCode({{2, 2, "Automatic"}, {3, 3, "Manual"}, {4, 4, "Test"}, {5, 32767, "DMTF Reserved"},
                       {32768, 65535, "Vendor Reserved"}},
                      code);
}

// The rows from 2 up equal those of supportedActivationStateText, so a state reads the same on the
// LED and in its supported list.
std::string activationStateText(std::uint16_t code)
{
    return lookupCode({{0, 0, "Unknown"}, {2, 2, "Lit"}, {3, 3, "Blinking"}, {4, 4, "Off"}, {5, 5, "Control Pattern"},
                       {6, 32767, "DMTF Reserved"}, {32768, 65535, "Vendor Reserved"}},
                      code);
}

std::string supportedIndicatedConditionText(std::uint16_t code)
{
    return lookupCode({{1, 1, "Other"}, {3, 3, "Location"}, {4, 4, "Attention"}, {5, 5, "Activity"},
                       {6, 6, "Powered On"}, {7, 7, "Fault"}, {8, 32767, "DMTF Reserved"},
                       {32768, 65535, "Vendor Reserved"}},
                      code);
}

std::string supportedColorText(std::uint16_t code)
{
    return lookupCode({{1, 1, "Other"}, {3, 3, "White"}, {4, 4, "Red"}, {5, 5, "Green"}, {6, 6, "Blue"},
                       {7, 7, "Orange"}, {8, 8, "Yellow"}, {9, 9, "Black"}, {10, 32767, "DMTF Reserved"},
                       {32768, 65535, "Vendor Reserved"}},
                      code);
}

std::string supportedActivationStateText(std::uint16_t code)
{
    return lookupCode({{2, 2, "Lit"}, {3, 3, "Blinking"}, {4, 4, "Off"}, {5, 5, "Control Pattern"},
                       {6, 32767, "DMTF Reserved"}, {32768, 65535, "Vendor Reserved"}},
                      code);
}

}  // namespace pelk
