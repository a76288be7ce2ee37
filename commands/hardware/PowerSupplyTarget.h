// The "powersupply" target: one power supply of the managed system. It shows
// the power supply and lists the system's physical assets.
#pragma once

#include "cim/hardware/classes/CIM_PowerSupply.h"
#include "commands/InstanceTarget.h"
#include "commands/TargetStep.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vantrel {

class CPowerSupplyJsonIo : public CInstanceTargetJsonIo<pelk::CIM_PowerSupply> {
public:
    using WithInstance::WithInstance;
    // Hands an asset word to that sub-target.
    int execute() override;
    // show; enumerate asset (both words in any case).
    int executeThis() override;
};

// "enumerate" in any letter case.
bool isEnumerateWord(const std::string& word);

// Every power supply the cursor gives, or the one at `index` (-2: every one).
std::vector<pelk::CIMHandle<pelk::CIM_PowerSupply>> collectPowerSupplies(const CCmdOption& options,
                                                                         pelk::CIMEnumerationCursor cursor,
                                                                         std::int32_t index);

// The root's open step of a powersupply path word and its "enumerate powersupply".
int openPowerSupplyTarget(const TargetStep& step);
int enumeratePowerSupplies(TargetType type);

}  // namespace vantrel
