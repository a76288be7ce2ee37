// The "vesk" target: the maker's cloud relay information of the managed
// system, shown. It knows no other command word.
#pragma once

#include "commands/system/MakerTargetSteps.h"

namespace vantrel {

class CVESKJsonIo : public CMakerInstanceJsonIo {
public:
    using CMakerInstanceJsonIo::CMakerInstanceJsonIo;
    // show.
    int executeThis() override;
};

// The root's open step of a vesk path word and its "enumerate vesk".
int openVESKInformationTarget(const TargetStep& step);
int enumerateVESKCommand(TargetType type);

}  // namespace vantrel
