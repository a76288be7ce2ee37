// The output record of one battery: its JSON members and its text block.
// "enumerate battery" and the battery target's "show" both fill it.
#pragma once

#include "cim/hardware/BatteryInfo.h"
#include "commands/TargetRecord.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vantrel {

class Battery_Dispatcher : public TargetRecord {
public:
    void toJson(Json::Value& out) const override;
    void print(bool verbose) const override;

    std::string name;
    std::string elementName;
    std::string deviceId;
    std::string batteryStatus;
    std::string chargingStatus;
    std::string healthState;
    std::string enabledState;
    std::string requestedState;
    std::string chemistry;
    std::string designVoltage;
    std::string estimatedRunTime;
    std::string estimatedChargeRemaining;
    OptionalList operationalState;
    // Counts and times as the battery gives them, unscaled.
    std::optional<std::uint32_t> maxRechargeCount;
    std::optional<std::uint32_t> rechargeCount;
    std::optional<std::uint32_t> expectedLife;
    std::optional<std::uint32_t> timeToFullRecharge;
    std::optional<std::uint32_t> maxRechargeTime;
    std::optional<std::uint32_t> remainingCapacity;
};

Battery_Dispatcher makeBatteryDispatcher(const pelk::BatteryInfo& info, std::int32_t instanceNumber);

}  // namespace vantrel
