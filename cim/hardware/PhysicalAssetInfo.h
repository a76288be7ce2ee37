// The record a physical asset is shown by: the identification every
// physical element carries, the few fields of the subclass its
// CreationClassName names (memory, slot, chassis, rack, card, package), and
// whether FRU information is available for it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pelk {

struct PhysicalAssetInfo {
    std::optional<std::string> InstanceID;
    std::optional<std::string> Caption;
    std::optional<std::string> Description;
    std::optional<std::string> ElementName;
    std::optional<std::uint64_t> Generation;
    std::optional<std::string> Tag;
    std::optional<std::string> CreationClassName;
    std::optional<std::string> Manufacturer;
    std::optional<std::string> Model;
    std::optional<std::string> SKU;
    std::optional<std::string> SerialNumber;
    std::optional<std::string> Version;
    std::optional<std::string> PartNumber;
    // Physical memory.
    std::optional<std::uint16_t> MemoryType;
    std::optional<std::uint32_t> Speed;
    std::optional<std::uint64_t> Capacity;
    std::optional<std::string> BankLabel;
    std::optional<std::uint16_t> FormFactor;
    std::optional<bool> IsSpeedInMhz;
    std::optional<std::uint32_t> MaxMemorySpeed;
    // Slot.
    std::optional<std::uint16_t> Number;
    std::optional<std::uint16_t> ConnectorLayout;
    std::optional<std::vector<std::uint16_t>> ConnectorType;
    // Chassis, rack, card and package.
    std::optional<std::uint16_t> ChassisPackageType;
    std::optional<std::uint16_t> TypeOfRack;
    std::optional<std::uint16_t> PackageType;
    std::optional<bool> HostingBoard;
    std::optional<bool> CanBeFRUed;
    // From the element's physical asset capabilities.
    std::optional<bool> FRUInfoSupported;
    // "Yes" or "No"; absent with FRUInfoSupported.
    std::optional<std::string> FRUInfoSupportedText;
    std::optional<std::string> MemoryTypeText;
    // "<Speed> nanosecond", or "<MaxMemorySpeed> MHz" for a Speed of 0 that
    // the element says is in MHz; absent without Speed.
    std::optional<std::string> SpeedText;
    // The formatted byte count; absent without Capacity.
    std::optional<std::string> CapacityText;
    std::optional<std::string> FormFactorText;
    std::optional<std::string> ConnectorLayoutText;
    std::optional<std::vector<std::string>> ConnectorTypeTexts;
    std::optional<std::string> ChassisPackageTypeText;
    std::optional<std::string> TypeOfRackText;
    std::optional<std::string> PackageTypeText;
};

}  // namespace pelk
