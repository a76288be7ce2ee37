// The output records of the computersystem target: the system record in its
// listing form and its power-status form, and the power-state list records
// of the JSON power words.
#pragma once

#include "cim/services/ComputerSystemInfo.h"
#include "core/JsonSerializable.h"

#include <json/value.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vantrel {

class ComputerSystem_Dispatcher : public IJsonSerializable {
public:
    void toJson(Json::Value& out) const override;
    bool fromJson(const Json::Value&) override { return false; }
    using IJsonSerializable::print;
    // The heading (blank line, title, " Instance ", number) and the rows.
    void print(bool showAll, const std::string& title) const;

    std::int32_t instanceNumber = -1;
    std::string ElementName;
    std::string PrimaryOwner;
    std::string PrimaryOwnerContact;
    std::string EnabledState;
    std::string RequestedState;
    std::string CurrentPowerState;
    std::string RequestedPowerState;
    std::string PowerOnTime;
    std::vector<std::string> DedicatedTo;
    std::vector<std::string> SupportedPowerChangeCapabilities;
    std::vector<std::string> SupportedPowerStates;
    std::vector<std::string> RequestSupportedPowerStates;
    std::vector<std::string> AvailableRequestedPowerStates;
    std::string odataId;
    std::string odataType;
    std::string Id;
    std::string Name;
    std::string PowerState;
    // The listing form also carries the Redfish reset action and boot
    // override targets with their allowable values.
    bool redfishActions = false;
};

// The listing form of one system with its instance number.
void buildComputerSystemCollection(ComputerSystem_Dispatcher& record, const pelk::ComputerSystemInfo& info,
                                   std::int32_t instanceNumber);
// The power-status form: identity and power-state text only.
void buildPowerStatusRecord(ComputerSystem_Dispatcher& record, const pelk::ComputerSystemInfo& info);

struct CodeName : IJsonSerializable {
    void toJson(Json::Value& out) const override;
    bool fromJson(const Json::Value&) override { return false; }
    std::uint16_t Code = 0;
    std::string Name;
    std::string Description;
};

// `states` under `key` ("Power States" when empty); nothing for a null value.
struct CS_PowerStates : IJsonSerializable {
    void toJson(Json::Value& out) const override;
    bool fromJson(const Json::Value&) override { return false; }
    Json::Value states;
    std::string key;
};

// The "code - name" texts under their key; no key for an empty list.
struct CS_CodeNameTexts : IJsonSerializable {
    void toJson(Json::Value& out) const override;
    bool fromJson(const Json::Value&) override { return false; }
    const char* key = "";
    std::vector<std::string> entries;
};

// A copy of `states` under its key; nothing for a null value.
struct CS_CodeNameObjects : IJsonSerializable {
    void toJson(Json::Value& out) const override;
    bool fromJson(const Json::Value&) override { return false; }
    const char* key = "";
    Json::Value states;
};

}  // namespace vantrel
