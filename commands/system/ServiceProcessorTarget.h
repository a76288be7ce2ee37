// The serviceprocessor row of the target table: the management controllers
// of the managed system, which are the computer systems dedicated to being
// one. A service processor shows the computer-system record under its own
// heading.
#pragma once

#include "cim/core/classes/CIM_ComputerSystem.h"
#include "commands/InstanceTarget.h"
#include "commands/TargetStep.h"

namespace vantrel {

class CServiceProcessorJsonIo : public CInstanceTargetJsonIo<pelk::CIM_ComputerSystem> {
public:
    using WithInstance::WithInstance;
    // show (any case); no word is an invalid command in both modes.
    int executeThis() override;
};

// Whether the system's Dedicated texts hold "Management Controller", exactly.
bool isManagementController(const pelk::CIM_ComputerSystemSnapshot& system);

// Selects among the management controllers only, counted from 0; [*] the
// first of them, other negative numbers none.
int openServiceProcessorTarget(const TargetStep& step);

// Every management controller with its power data, numbered among
// themselves; "ServiceProcessor(s) not found" when there is none.
int enumerateServiceProcessors(TargetType type);

}  // namespace vantrel
