// Display texts of the codes of the frames (chassis and rack) and of the
// frame block they share. Pure functions; a code without a text gives "".
#pragma once

#include <cstdint>
#include <string>

namespace pelk {

// One ChassisTypes code: 1..25 named.
std::string chassisTypeText(std::uint16_t code);
// ChassisPackageType: every code named (the SMBIOS list, then the reserved
// ranges), so it differs from chassisTypeText at 0, 2, 23, 25 and above 25.
std::string chassisPackageTypeText(std::uint16_t code);
std::string inputCurrentTypeText(std::uint16_t code);
// MultipleSystemSupport and RackMountable: 0 "Unknown", 1 "True", 2 "False".
std::string threeStateText(std::uint16_t code);
std::string servicePhilosophyText(std::uint16_t code);
// 1..5 named; 0 has no text.
std::string securityBreachText(std::uint16_t code);
std::string rackTypeText(std::uint16_t code);

}  // namespace pelk
