// The "registeredprofile" target: one management profile the system
// advertises, shown; and the profile question of the root
// ("registeredprofile isadvertised <name> [<version>]").
#pragma once

#include "cim/profiles/classes/CIM_RegisteredProfile.h"
#include "commands/InstanceTarget.h"
#include "commands/TargetStep.h"

namespace vantrel {

class CRegisteredProfileJsonIo : public CInstanceTargetJsonIo<pelk::CIM_RegisteredProfile> {
public:
    using WithInstance::WithInstance;
    // show.
    int executeThis() override;
};

// The root's open step of a registeredprofile path word and its
// "enumerate registeredprofile".
int openRegisteredProfileTarget(const TargetStep& step);
int enumerateRegisteredProfiles(TargetType type);

}  // namespace vantrel
