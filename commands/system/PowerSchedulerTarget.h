// The "powerscheduler" target: one power schedule of the maker's power
// scheduler, shown; the power scheduler's sub-commands run under it too.
#pragma once

#include "commands/system/MakerTargetSteps.h"

namespace vantrel {

class CPowerSchedulerJsonIo : public CMakerInstanceJsonIo {
public:
    using CMakerInstanceJsonIo::CMakerInstanceJsonIo;
    // show; "<word> add|update|delete|clear ..." (any letter case).
    int executeThis() override;
};

// The root's open step of a powerscheduler path word and its "enumerate powerscheduler".
int openPowerSchedulerTarget(const TargetStep& step);
int enumeratePowerSchedulerCommand(TargetType type);

}  // namespace vantrel
