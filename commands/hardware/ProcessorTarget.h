// The "processor" target: one processor of the managed system. It walks on
// into the sensors, fans and physical assets associated with it, shows the
// processor, and lists the system's sensors, fans, memory and assets.
#pragma once

#include "cim/hardware/classes/CIM_Processor.h"
#include "commands/InstanceTarget.h"
#include "commands/TargetStep.h"

#include <cstdint>
#include <vector>

namespace vantrel {

class CProcessorJsonIo : public CInstanceTargetJsonIo<pelk::CIM_Processor> {
public:
    using WithInstance::WithInstance;
    // Hands a sensor, fan or asset word to that sub-target.
    int execute() override;
    // show; enumerate sensor|fan|memory|asset.
    int executeThis() override;

private:
    int show();
    int enumerateWord(const std::vector<std::string>& words);
};

// Every processor the cursor gives, or the one at `index` (-2: every one).
std::vector<pelk::CIMHandle<pelk::CIM_Processor>> collectProcessors(const CCmdOption& options,
                                                                    pelk::CIMEnumerationCursor cursor,
                                                                    std::int32_t index);

// The root's open step of a processor path word and its "enumerate processor".
int openProcessorTarget(const TargetStep& step);
int enumerateProcessors(TargetType type);

}  // namespace vantrel
