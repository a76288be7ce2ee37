// Constant value lists read by the computer-system commands and the CIM object
// layer: Redfish allowable values, power words, boot-source properties.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vantrel {

// The reset action's allowable values, in the order they are reported.
extern const std::vector<std::string> resetTypeAllowableValues;

// The boot part's allowable override targets, in the order they are reported.
extern const std::vector<std::string> bootSourceOverrideTargetAllowableValues;

// Power word (lower case, or the code in decimal) to its CIM PowerState code and
// display name. Callers lower-case the user's word before the lookup.
using PowerWordEntry = std::pair<std::uint16_t, const char*>;
extern const std::map<std::string, PowerWordEntry> powerWordMap;

// Properties requested when boot source settings are read for a boot order change.
extern const std::vector<std::string> bootSourceSettingProperties;

}  // namespace vantrel
