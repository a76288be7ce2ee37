// The "physicalcomputersystemview" target: the one summary record of the
// managed computer, reached from the root only. Its one word shows it.
#pragma once

#include "cim/hardware/classes/CIM_PhysicalComputerSystemView.h"
#include "commands/InstanceTarget.h"
#include "commands/TargetStep.h"

namespace vantrel {

class CPhysicalComputerSystemViewJsonIo : public CInstanceTargetJsonIo<pelk::CIM_PhysicalComputerSystemView> {
public:
    using WithInstance::WithInstance;
    // show (any letter case).
    int executeThis() override;
};

// The root's open step of a view path word and its "enumerate physicalcomputersystemview".
int openPhysicalComputerSystemViewTarget(const TargetStep& step);
int enumeratePhysicalComputerSystemViews(TargetType type);

}  // namespace vantrel
