// The output record of one operating system: its JSON members and its text
// block. "enumerate operatingsystem" and the target's "show" both fill it.
#pragma once

#include "cim/hardware/OperatingSystemInfo.h"
#include "commands/TargetRecord.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vantrel {

class OperatingSystem_Dispatcher : public TargetRecord {
public:
    void toJson(Json::Value& out) const override;
    void print(bool verbose) const override;

    // The instance's own Name, not a constant.
    std::string name;
    std::string osType;
    std::string enabledState;
    std::string requestedState;
    std::string transitioningToState;
    // Empty when the instance has none: "N/A" in JSON, no row in text.
    std::vector<std::string> availableRequestedStates;
};

OperatingSystem_Dispatcher makeOperatingSystemDispatcher(const pelk::OperatingSystemInfo& info,
                                                         std::int32_t instanceNumber);

}  // namespace vantrel
