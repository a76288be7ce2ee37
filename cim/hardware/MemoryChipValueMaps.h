// Display texts of the codes of chips and physical memory. Pure functions;
// a code without a text gives "".
#pragma once

#include <cstdint>
#include <string>

namespace pelk {

// 0..24 named.
std::string formFactorText(std::uint16_t code);
// 1..19 named ("Propriatary Card" as the schema spells it), 20 and above
// "DMTF Reserved", 0 no text.
std::string memoryFormFactorText(std::uint8_t code);
// 0..37 named, then "DMTF Reserved" to 32567 and "Vendor Reserved" from
// 32568 (the schema splits there, not at 32768).
std::string memoryTypeText(std::uint16_t code);
// 0..8 named.
std::string memoryTechnologyText(std::uint16_t code);

}  // namespace pelk
