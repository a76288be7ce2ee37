// The output record of one boot configuration: its roles as Yes/No texts and
// its boot devices, numbered by boot position.
#pragma once

#include "cim/profiles/BootConfigurations.h"
#include "commands/TargetRecord.h"

#include <cstdint>
#include <string>

namespace vantrel {

class BootConfiguration_Dispatcher : public TargetRecord {
public:
    void toJson(Json::Value& out) const override;
    void print(bool verbose) const override;

    std::string name;
    std::string id;
    std::string instanceId;
    std::string elementName;
    std::string isDefault;
    std::string isCurrent;
    std::string isNext;
    std::string isNextSingle;
    // {"Value": position, "Name": device name} per boot device, in order.
    Json::Value bootDevices{Json::arrayValue};
};

// The boot devices of `sources`, one {"Value", "Name"} object each ("Name"
// left out when empty).
Json::Value bootDeviceList(const std::vector<pelk::BootSourceInfo>& sources);

BootConfiguration_Dispatcher makeBootConfigurationDispatcher(const pelk::BootConfigInfo& info,
                                                             std::int32_t instanceNumber);

}  // namespace vantrel
