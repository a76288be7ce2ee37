// The management profiles a system advertises: their records, the list of
// them, and the question whether one profile (at one version) is advertised.
#pragma once

#include "cim/profiles/classes/CIM_RegisteredProfile.h"

#include <optional>
#include <string>
#include <vector>

namespace pelk {

// What the command layer and the inventory show of one profile.
struct RegisteredProfileInfo : CIM_RegisteredProfileSnapshot {
};

RegisteredProfileInfo makeRegisteredProfileInfo(const CIM_RegisteredProfileSnapshot& snapshot);

// One record per profile, in enumeration order; nothing when the
// enumeration gives no result. Errors of the walk pass.
std::optional<std::vector<RegisteredProfileInfo>> collectRegisteredProfiles(IClient* client);

// The name as profiles are compared: ASCII letters in lower case, blanks
// dropped, and every "profile" removed, again after each removal ("Boot
// Control Profile" is "bootcontrol").
std::string normalizeProfileName(std::string name);

// Whether a profile whose normalised RegisteredName equals `name` (ASCII
// case ignored) is advertised, at exactly `version` unless that is empty.
// Stops at the first match; a failed enumeration, and a name or version that
// cannot be read, raise.
bool isProfileRegistered(IClient* client, const std::string& name, const std::string& version);

}  // namespace pelk
