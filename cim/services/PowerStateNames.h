// Names and descriptions of the CIM power-state codes, as the power commands
// and the power-state lists show them.
#pragma once

#include <cstdint>
#include <string>

namespace pelk {

// 0 empty, 1..16 named, 17..32766 "DMTF Reserved", 32767 and above "Vendor Specific".
std::string powerStateName(std::uint16_t code);
// 0 empty, 1..16 described, 17..32767 "DMTF Reserved", 32768 and above "Vendor Specific".
std::string powerStateDescription(std::uint16_t code);

}  // namespace pelk
