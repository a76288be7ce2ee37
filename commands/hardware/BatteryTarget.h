// The "battery" target: one battery of the managed system, reached from the
// root. It shows the battery and changes its state (enable, disable, test,
// recharge) through the battery's RequestStateChange.
#pragma once

#include "cim/hardware/classes/CIM_Battery.h"
#include "commands/InstanceTarget.h"
#include "commands/TargetStep.h"

#include <cstdint>
#include <vector>

namespace vantrel {

class CBatteryJsonIo : public CInstanceTargetJsonIo<pelk::CIM_Battery> {
public:
    using WithInstance::WithInstance;
    // show (any letter case); enable, disable, test, recharge (exactly so).
    int executeThis() override;
};

// Every battery the cursor gives, or the one at `index` (-2: every one).
std::vector<pelk::CIMHandle<pelk::CIM_Battery>> collectBatteries(const CCmdOption& options,
                                                                 pelk::CIMEnumerationCursor cursor,
                                                                 std::int32_t index);

// The root's open step of a battery path word and its "enumerate battery".
int openBatteryTarget(const TargetStep& step);
int enumerateBatteries(TargetType type);

}  // namespace vantrel
