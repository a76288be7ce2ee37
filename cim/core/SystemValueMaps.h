// Display texts of the codes that CIM_ComputerSystem itself carries
// (Dedicated, ResetCapability, PowerManagementCapabilities), single and for
// whole lists (same length and order). Each map is a pure function.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pelk {

// The Dedicated value map: 0..40 and 136..138 named, 41..135 empty,
// 139..32567 "DMTF Reserved", 32568 and above "Vendor Reserved".
std::string dedicatedText(std::uint16_t code);
std::vector<std::string> dedicatedTexts(const std::vector<std::uint16_t>& codes);

std::string resetCapabilityText(std::uint16_t code);

// PowerManagementCapabilities of CIM_ComputerSystem and of every logical device.
std::string powerManagementCapabilityText(std::uint16_t code);
std::vector<std::string> powerManagementCapabilityTexts(const std::vector<std::uint16_t>& codes);

}  // namespace pelk
