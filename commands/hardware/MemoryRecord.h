// The output record of one memory extent: its JSON members and its text
// block. "enumerate memory", the memory listing of a computer system and the
// memory target's "show" all fill it.
#pragma once

#include "cim/hardware/MemoryInfo.h"
#include "commands/TargetRecord.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vantrel {

class Memory_Dispatcher : public TargetRecord {
public:
    void toJson(Json::Value& out) const override;
    void print(bool verbose) const override;

    std::string name;
    std::string elementName;
    std::string deviceId;
    std::string healthState;
    std::string enabledState;
    std::string requestedState;
    std::string accessType;
    // The scaled sizes of JSON; "N/A" when a size is unknown.
    std::string totalMemory;
    std::string availableMemory;
    std::string isVolatileMemory;
    // The byte counts of the text lines; absent ones print as 0 bytes.
    std::optional<std::uint64_t> totalBytes;
    std::optional<std::uint64_t> availableBytes;
    // EnabledState, 0 when absent: "Enabled" (2) is not worth a line.
    std::uint16_t enabledStateNumber = 0;
};

Memory_Dispatcher makeMemoryDispatcher(const pelk::MemoryInfo& info, std::int32_t instanceNumber);

}  // namespace vantrel
