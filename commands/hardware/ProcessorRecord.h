// The output record of one processor: its JSON members and its text block.
// "enumerate processor" and the processor target's "show" both fill it.
#pragma once

#include "cim/hardware/ProcessorInfo.h"
#include "commands/TargetRecord.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vantrel {

class Processor_Dispatcher : public TargetRecord {
public:
    void toJson(Json::Value& out) const override;
    void print(bool verbose) const override;

    std::string name;
    std::string elementName;
    std::string deviceId;
    std::string family;
    std::string stepping;
    std::string cpuStatus;
    std::string healthState;
    std::string enabledState;
    std::string requestedState;
    std::string curClockSpeed;
    std::string maxClockSpeed;
    std::string extBusSpeed;
    std::string loadPercent;
    std::optional<std::uint16_t> enabledCores;
    std::optional<std::uint16_t> cores;
    std::optional<std::uint32_t> threadsPerProcessor;
    OptionalList operationalState;
};

Processor_Dispatcher makeProcessorDispatcher(const pelk::ProcessorInfo& info, std::int32_t instanceNumber);

}  // namespace vantrel
