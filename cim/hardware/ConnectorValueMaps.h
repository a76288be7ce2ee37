// Display texts of the codes of physical connectors and slots. Pure
// functions; a code without a text gives "".
#pragma once

#include <cstdint>
#include <string>

namespace pelk {

// One ConnectorType code of a slot: only 123 is named.
std::string slotConnectorTypeText(std::uint16_t code);
// 0..3 named.
std::string vccMixedVoltageText(std::uint16_t code);
// 0..4 named.
std::string vppMixedVoltageText(std::uint16_t code);
// 0 and 2..8 named, 1 has no text, 9 and above "DMTF Reserved".
std::string maxLinkWidthText(std::uint16_t code);
// 0 "Unknown", 2 "Male", 3 "Female".
std::string connectorGenderText(std::uint16_t code);
std::string connectorElectricalText(std::uint16_t code);
// 0..25 named, then "DMTF Reserved" to 32567 and "Vendor Reserved" from 32568.
std::string connectorLayoutText(std::uint16_t code);

}  // namespace pelk
