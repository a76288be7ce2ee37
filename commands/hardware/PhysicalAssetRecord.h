// The output record of one physical asset: its JSON members and its text
// block. The asset target's "show" and "enumerate asset" both fill it.
#pragma once

#include "cim/hardware/PhysicalAssetInfo.h"
#include "commands/TargetRecord.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vantrel {

class PhysicalAsset_Dispatcher : public TargetRecord {
public:
    void toJson(Json::Value& out) const override;
    void print(bool verbose) const override;

    std::string name;
    std::string elementName;
    std::string manufacturer;
    std::string model;
    std::string serialNumber;
    std::string partNumber;
    std::string sku;
    std::string tag;
    std::string memoryType;
    std::string memoryBankLabel;
    std::string memoryFormFactor;
    std::string chassisType;
    std::string connectorLayout;
    std::string rackType;
    std::string version;
    std::string memorySpeed;
    std::string memoryCapacity;
    std::string packageType;
    std::string canBeFRUed;
    std::string isHostingBoard;
    OptionalList connectorTypes;
    std::optional<std::uint16_t> slotNumber;
};

// Which memory and version texts an element shows depends on its class:
// memory fields for physical memory, "N/A" speed and capacity for the
// other packaged kinds, nothing for the rest.
PhysicalAsset_Dispatcher makePhysicalAssetDispatcher(const pelk::PhysicalAssetInfo& info,
                                                     std::int32_t instanceNumber);

}  // namespace vantrel
