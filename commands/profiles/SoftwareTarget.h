// The "software" target: one software identity of the managed system, shown,
// and a new image installed for it from a URI. "upgradablesoftware" opens the
// same target on the n-th identity an installation service can update.
#pragma once

#include "cim/services/classes/CIM_SoftwareIdentity.h"
#include "commands/InstanceTarget.h"
#include "commands/TargetStep.h"

#include <string>
#include <vector>

namespace vantrel {

class CSoftwareJsonIo : public CInstanceTargetJsonIo<pelk::CIM_SoftwareIdentity> {
public:
    using WithInstance::WithInstance;
    // show (any case), install <URI> (exactly so).
    int executeThis() override;
    // install <URI>: reports the outcome; 0 or -1. Words after the URI are ignored.
    int install(const std::vector<std::string>& words);
};

int openSoftwareTarget(const TargetStep& step);
int enumerateSoftware(TargetType type);
// Opens the n-th updatable identity (every instance: the first); a number
// beyond them is refused with the step's not-found message.
int openUpgradableSoftwareTarget(const TargetStep& step);
int enumerateUpgradableSoftware(TargetType type);

}  // namespace vantrel
