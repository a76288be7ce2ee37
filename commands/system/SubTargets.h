// The parts of a computer system: the sub-targets a path may walk into below
// it (user, asset, fan, sensor, memory, processor) and the "enumerate <kind>"
// lists of the computersystem target.
#pragma once

#include "cim/core/classes/CIM_ComputerSystem.h"
#include "core/TargetVocabulary.h"

#include <cstdint>
#include <string>

namespace vantrel {

// One sub-target word below a system.
struct SubTargetStep {
    const pelk::CIMHandle<pelk::CIM_ComputerSystem>& system;
    // -2 every element, n >= 0 the element at position n.
    std::int32_t instance;
    std::uint64_t wordIndex;
    // "No matching instance found in '<word>'".
    std::string notFound;
};

using SubTargetHandler = int (*)(const SubTargetStep& step);

// The hand-over of a sub-target type; null for a type that is no sub-target
// of a computer system. A kind whose command target is not built in answers
// with the step's not-found message.
SubTargetHandler subTargetHandler(TargetType type);

}  // namespace vantrel
