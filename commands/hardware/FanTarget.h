// The "fan" target: one fan of the managed system, reached from the root,
// below a processor it cools or below a computer system. It shows the fan
// and lists the system's physical assets.
#pragma once

#include "cim/hardware/classes/CIM_Fan.h"
#include "commands/InstanceTarget.h"
#include "commands/TargetStep.h"

#include <cstdint>
#include <vector>

namespace vantrel {

class CFanJsonIo : public CInstanceTargetJsonIo<pelk::CIM_Fan> {
public:
    using WithInstance::WithInstance;
    // Hands an asset word to that sub-target.
    int execute() override;
    // show; enumerate asset (both words exactly so).
    int executeThis() override;
};

// Every fan the cursor gives, or the one at `index` (-2: every one).
std::vector<pelk::CIMHandle<pelk::CIM_Fan>> collectFans(const CCmdOption& options, pelk::CIMEnumerationCursor cursor,
                                                        std::int32_t index);

// The root's open step of a fan path word and its "enumerate fan".
int openFanTarget(const TargetStep& step);
int enumerateFans(TargetType type);

}  // namespace vantrel
