// The "platformwatchdog" target: one watchdog timer of the managed system.
#pragma once

#include "cim/hardware/classes/CIM_PlatformWatchdogService.h"
#include "commands/InstanceTarget.h"
#include "commands/TargetStep.h"

namespace vantrel {

class CPlatformWatchdogJsonIo : public CInstanceTargetJsonIo<pelk::CIM_PlatformWatchdogService> {
public:
    using WithInstance::WithInstance;
    // show (any case).
    int executeThis() override;
};

// The root's open step of a platformwatchdog path word and its "enumerate platformwatchdog".
int openPlatformWatchdogTarget(const TargetStep& step);
int enumeratePlatformWatchdogs(TargetType type);

}  // namespace vantrel
