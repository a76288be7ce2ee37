// The "memory" target: one memory extent of the managed system, reached from
// the root or below a computer system. It walks on into the physical
// elements that realise it, shows the memory and lists the system's assets.
#pragma once

#include "cim/hardware/classes/CIM_Memory.h"
#include "commands/InstanceTarget.h"
#include "commands/TargetStep.h"

#include <cstdint>
#include <vector>

namespace vantrel {

class CMemoryJsonIo : public CInstanceTargetJsonIo<pelk::CIM_Memory> {
public:
    using WithInstance::WithInstance;
    // Hands an asset word to that sub-target.
    int execute() override;
    // show; enumerate asset (the words in any letter case).
    int executeThis() override;

private:
    int enumerateWord(const std::vector<std::string>& words);
};

// Every memory extent the cursor gives, or the one at `index` (-2: every one).
std::vector<pelk::CIMHandle<pelk::CIM_Memory>> collectMemories(const CCmdOption& options,
                                                               pelk::CIMEnumerationCursor cursor, std::int32_t index);

// The root's open step of a memory path word and its "enumerate memory".
int openMemoryTarget(const TargetStep& step);
int enumerateMemories(TargetType type);

}  // namespace vantrel
