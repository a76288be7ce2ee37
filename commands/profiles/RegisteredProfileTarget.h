// The "registeredprofile" target: one management profile the system
// advertises, shown; and the profile question of the root
// ("registeredprofile isadvertised <name> [<version>]").
#pragma once

#include "cim/profiles/classes/CIM_RegisteredProfile.h"
#include "commands/InstanceTarget.h"
#include "commands/TargetStep.h"

#include <string>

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

// "registeredprofile isadvertised <name> [<version>]" after its words are checked:
// writes the answer and gives 0, or reports a failure and gives -1.
int answerProfileAdvertised(const std::string& name, const std::string& version);

}  // namespace vantrel
