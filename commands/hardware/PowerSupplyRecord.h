// The output record of one power supply: its JSON members and its text
// block. "enumerate powersupply" and the target's "show" both fill it.
#pragma once

#include "cim/hardware/PowerSupplyInfo.h"
#include "commands/TargetRecord.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vantrel {

class PowerSupply_Dispatcher : public TargetRecord {
public:
    void toJson(Json::Value& out) const override;
    void print(bool verbose) const override;

    std::string name;
    std::string elementName;
    std::string deviceId;
    std::string healthState;
    std::string enabledState;
    std::string requestedState;
    // TotalOutputPower as reported.
    std::optional<std::uint32_t> totalPower;
    OptionalList operationalState;
};

PowerSupply_Dispatcher makePowerSupplyDispatcher(const pelk::PowerSupplyInfo& info, std::int32_t instanceNumber);

}  // namespace vantrel
