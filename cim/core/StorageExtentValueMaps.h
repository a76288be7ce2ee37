// Display texts of the codes of a storage extent (the common ground of
// memory and of the other extents): organisation, access, extent status,
// naming, usage and compression. Pure functions; a code without a row
// gives the empty text, except where a reserved range is named.
#pragma once

#include <cstdint>
#include <string>

namespace pelk {

std::string dataOrganizationText(std::uint16_t value);
std::string accessText(std::uint16_t value);
// 19..32767 "DMTF Reserved", above "Vendor Reserved".
std::string extentStatusText(std::uint16_t value);
std::string nameFormatText(std::uint16_t value);
std::string nameNamespaceText(std::uint16_t value);
// Usage and each ClientSettableUsage code: 25..32767 "DMTF Reserved",
// above "Vendor Reserved".
std::string usageText(std::uint16_t value);
// 5..32767 "DMTF Reserved", above "Vendor Specific".
std::string compressionRateText(std::uint16_t value);
// 6..32767 "DMTF Reserved", above "Vendor Specific".
std::string compressionStateText(std::uint16_t value);

}  // namespace pelk
