// The "bootconfig" target: one boot configuration of the managed system,
// shown, reordered, deleted, or made the default, next or next-single-use
// configuration.
#pragma once

#include "cim/core/classes/CIM_BootConfigSetting.h"
#include "commands/InstanceTarget.h"
#include "commands/TargetStep.h"

#include <string>
#include <vector>

namespace vantrel {

class CBootConfigJsonIo : public CInstanceTargetJsonIo<pelk::CIM_BootConfigSetting> {
public:
    using WithInstance::WithInstance;
    // show, changebootorder <positions>, delete, setdefault, setnext, setnextsingleuse.
    int executeThis() override;

private:
    int show();
    int changeBootOrder(const std::vector<std::string>& words);
    int deleteConfiguration();
};

// The root's open step of a bootconfig path word and its "enumerate bootconfig".
int openBootConfigTarget(const TargetStep& step);
int enumerateBootConfigs(TargetType type);

}  // namespace vantrel
