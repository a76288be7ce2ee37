// Display texts of the codes of the registered profiles. Pure functions; a
// code without a text gives the empty text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pelk {

// 2 is "Profile"; every other code has no text.
std::string specificationTypeText(std::uint16_t code);
// 1..21 named, 22 and above "DMTF Reserved" (no vendor range).
std::string registeredOrganizationToString(std::uint16_t code);
std::string advertiseTypeText(std::uint16_t code);
std::vector<std::string> advertiseTypesToStrings(const std::vector<std::uint16_t>& codes);

}  // namespace pelk
