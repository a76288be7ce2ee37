// The "operatingsystem" target: the operating system of the managed system.
#pragma once

#include "cim/hardware/classes/CIM_OperatingSystem.h"
#include "commands/InstanceTarget.h"
#include "commands/TargetStep.h"

namespace vantrel {

class COperatingSystemJsonIo : public CInstanceTargetJsonIo<pelk::CIM_OperatingSystem> {
public:
    using WithInstance::WithInstance;
    // show (any case).
    int executeThis() override;
};

// The root's open step of an operatingsystem path word and its "enumerate operatingsystem".
int openOperatingSystemTarget(const TargetStep& step);
int enumerateOperatingSystems(TargetType type);

}  // namespace vantrel
