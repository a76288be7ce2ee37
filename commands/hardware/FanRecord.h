// The output record of one fan: its JSON members and its text block.
// "enumerate fan" and the fan target's "show" both fill it.
#pragma once

#include "cim/hardware/FanInfo.h"
#include "commands/TargetRecord.h"

#include <cstdint>
#include <string>

namespace vantrel {

class Fan_Dispatcher : public TargetRecord {
public:
    void toJson(Json::Value& out) const override;
    void print(bool verbose) const override;

    std::string name;
    std::string elementName;
    std::string deviceId;
    std::string healthState;
    // "Yes", "No", or "N/A" when the fan does not say.
    std::string isVariableSpeed;
    std::string isActiveCooling;
    std::string enabledState;
    std::string requestedState;
    // The low 32 bits of DesiredSpeed (0 when absent). A stored -1 (all
    // bits set) is how controllers mark an unset speed: no JSON member.
    std::int32_t desiredSpeed = -1;
    bool hasDesiredSpeed = false;
    OptionalList operationalState;
};

Fan_Dispatcher makeFanDispatcher(const pelk::FanInfo& info, std::int32_t instanceNumber);

}  // namespace vantrel
