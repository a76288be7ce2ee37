// Display texts of the CIM_PhysicalPackage codes that the package, card,
// chassis and rack records share. A code without a text gives "".
#pragma once

#include <cstdint>
#include <string>

namespace pelk {

// RemovalConditions: 0, 2, 3 and 4 named; 1 and every other code "".
std::string removalConditionsText(std::uint16_t code);
// PackageType: 0..17 named.
std::string packageTypeText(std::uint16_t code);

}  // namespace pelk
