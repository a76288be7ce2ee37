// The parts of a computer system: the sub-targets a path may walk into below
// it (user, asset, fan, sensor, memory, processor).
#pragma once

#include "cim/core/classes/CIM_ComputerSystem.h"
#include "commands/SubTargetWalk.h"

namespace vantrel {

// The open step of a sub-target type below `system` (which must outlive
// it); empty for a type that is no sub-target of a computer system. A kind
// whose command target is not built in finds nothing to open.
SubTargetOpen computerSystemSubTarget(TargetType type, const pelk::CIMHandle<pelk::CIM_ComputerSystem>& system);

}  // namespace vantrel
