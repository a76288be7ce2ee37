// The asset record of one element: the common fields, the fields of the
// subclass that CreationClassName names, and the FRU capability.
#include "cim/core/DisplayFormatters.h"
#include "cim/core/SnapshotTexts.h"
#include "cim/core/PhysicalPackageValueMaps.h"
#include "cim/hardware/PhysicalAsset.h"
#include "cim/hardware/PhysicalAssetCapabilities.h"
#include "cim/hardware/classes/CIM_Card.h"
#include "cim/hardware/classes/CIM_Chassis.h"
#include "cim/hardware/classes/CIM_PhysicalMemory.h"
#include "cim/hardware/classes/CIM_PhysicalPackage.h"
#include "cim/hardware/classes/CIM_Rack.h"
#include "cim/hardware/classes/CIM_Slot.h"

#include <array>
#include <string_view>

namespace pelk {

namespace {

// A present flag replaces the field; an absent one leaves it as it was.
void copyIfPresent(std::optional<bool>& field, const std::optional<bool>& value)
{
    if (value) {
        field = value;
    }
}

// Takes its inputs from the record, not from the memory snapshot, so Speed, IsSpeedInMhz and
// MaxMemorySpeed must be filled in before the call.
std::optional<std::string> memorySpeedText(const PhysicalAssetInfo& info)
{
    if (!info.Speed) {
        return std::nullopt;
    }
    // All three conditions must hold. Speed 0 with the MHz flag set and a maximum of 2666 gives
    // "2666 MHz"; the same element without a maximum falls through to "0 nanosecond", as does one
    // whose flag is absent.
    if (*info.Speed == 0 && info.IsSpeedInMhz.value_or(false) && info.MaxMemorySpeed) {
        return std::to_string(*info.MaxMemorySpeed) + " MHz";
    }
    return std::to_string(*info.Speed) + " nanosecond";
}

// Views the element as physical memory and takes one snapshot, from which every memory field of
// the record is filled.
void addMemory(const CIM_PhysicalElement& element, PhysicalAssetInfo& info)
{
    const CIM_PhysicalMemorySnapshot memory = CIM_PhysicalMemory(element).snapshot();
    info.MemoryType = memory.MemoryType;
    info.Speed = memory.Speed;
    info.Capacity = memory.Capacity;
    info.BankLabel = memory.BankLabel;
    info.FormFactor = memory.FormFactor;
    copyIfPresent(info.IsSpeedInMhz, memory.IsSpeedInMhz);
    info.MaxMemorySpeed = memory.MaxMemorySpeed;
    info.MemoryTypeText = memory.MemoryTypeText;
    info.FormFactorText = memory.FormFactorText;
    // Has to come after the three speed fields are copied, since the text is worked out from the
    // record.
    info.SpeedText = memorySpeedText(info);
    // Tests presence, not size: a reported capacity of 0 still gets a text.
    if (info.Capacity) {
        info.CapacityText = formatBytes(*info.Capacity);
    }
}

// The connector texts come ready-made with the snapshot, so codes and texts are copied side by
// side and stay consistent with each other.
void addSlot(const CIM_PhysicalElement& element, PhysicalAssetInfo& info)
{
    const CIM_SlotSnapshot slot = CIM_Slot(element).snapshot();
    info.Number = slot.Number;
    info.ConnectorLayout = slot.ConnectorLayout;
    info.ConnectorType = slot.ConnectorType;
    info.ConnectorLayoutText = slot.ConnectorLayoutText;
    info.ConnectorTypeTexts = slot.ConnectorTypeTexts;
}

// PackageType and its text are also written by the card and package functions. They can share the
// fields because makeAssetInfo runs at most one of these functions per record.
void addChassis(const CIM_PhysicalElement& element, PhysicalAssetInfo& info)
{
    const CIM_ChassisSnapshot chassis = CIM_Chassis(element).snapshot();
    info.ChassisPackageType = chassis.ChassisPackageType;
    info.PackageType = chassis.PackageType;
    info.ChassisPackageTypeText = chassis.ChassisPackageTypeText;
    info.PackageTypeText = chassis.PackageTypeText;
}

void addRack(const CIM_PhysicalElement& element, PhysicalAssetInfo& info)
{
    const CIM_RackSnapshot rack = CIM_Rack(element).snapshot();
    info.TypeOfRack = rack.TypeOfRack;
    info.TypeOfRackText = rack.TypeOfRackText;
}

// HostingBoard goes through copyIfPresent, while the package type is assigned directly and so
// becomes absent when the card does not report it.
void addCard(const CIM_PhysicalElement& element, PhysicalAssetInfo& info)
{
    const CIM_CardSnapshot card = CIM_Card(element).snapshot();
    copyIfPresent(info.HostingBoard, card.HostingBoard);
    info.PackageType = card.PackageType;
    info.PackageTypeText = card.PackageTypeText;
}

// A bare package names its type by the code alone: its OtherPackageType is
// not consulted, unlike the card's and the chassis's snapshot text.
void addPackage(const CIM_PhysicalElement& element, PhysicalAssetInfo& info)
{
    const CIM_PhysicalPackageSnapshot package = CIM_PhysicalPackage(element).snapshot();
    info.PackageType = package.PackageType;
    // Reads the code just stored in the record, so the assignment above must stay first.
    mapOptionalCode(info.PackageType, info.PackageTypeText, packageTypeText);
}

// Pairs a class name with the function that adds its fields. The shared signature lets
// makeAssetInfo call any of them through a plain pointer; supporting another subclass takes one
// such function and one row in the table.
struct ClassFields {
    std::string_view className;
    void (*add)(const CIM_PhysicalElement& element, PhysicalAssetInfo& info);
};

// Exact, case-sensitive names; any other class has the common fields only.
constexpr std::array<ClassFields, 6> kClassFields{{
    {"CIM_PhysicalMemory", addMemory},
    {"CIM_Slot", addSlot},
    {"CIM_Chassis", addChassis},
    {"CIM_Rack", addRack},
    {"CIM_Card", addCard},
    {"CIM_PhysicalPackage", addPackage},
}};

// Copies what every physical element carries, using only the snapshot passed in, so it works
// without a wrapped element or a client.
void copyCommonFields(const CIM_PhysicalElementSnapshot& element, PhysicalAssetInfo& info)
{
    info.InstanceID = element.InstanceID;
    info.Caption = element.Caption;
    info.Description = element.Description;
    info.ElementName = element.ElementName;
    info.Generation = element.Generation;
    info.Tag = element.Tag;
    info.CreationClassName = element.CreationClassName;
    info.Manufacturer = element.Manufacturer;
    info.Model = element.Model;
    info.SKU = element.SKU;
    info.SerialNumber = element.SerialNumber;
    info.Version = element.Version;
    info.PartNumber = element.PartNumber;
    copyIfPresent(info.CanBeFRUed, element.CanBeFRUed);
}

// Settles the FRU flag from one of two sources. A non-empty list from the caller wins and costs no
// request; a null or empty list leads to an association lookup for this element.
void addCapabilities(const CIM_PhysicalElement& element,
                     const std::vector<CIM_PhysicalAssetCapabilitiesSnapshot>* capabilities, PhysicalAssetInfo& info)
{
    std::optional<bool> supported;
    if (capabilities != nullptr && !capabilities->empty()) {
        // Only the first entry counts. If it lacks the flag, the record stays without one, because
        // the lookup below is tied to the list being null or empty, not to the flag being absent.
        supported = capabilities->front().FRUInfoSupported;
    } else if (auto own = getPhysicalAssetCapabilities(element, {})) {
        supported = own->FRUInfoSupported;
    }
    // Flag and text are set together, so the text is present exactly when the flag is.
    if (supported) {
        info.FRUInfoSupported = supported;
        info.FRUInfoSupportedText = *supported ? "Yes" : "No";
    }
}

}  // namespace

// Builds the record in three steps: common fields from the snapshot, subclass fields from the
// wrapped element, then the FRU flag. The snapshot and the asset must describe the same element,
// as nothing here compares them.
PhysicalAssetInfo CPhysicalAsset::makeAssetInfo(const CIM_PhysicalElementSnapshot& element,
                                                const CPhysicalAsset* asset,
                                                const std::vector<CIM_PhysicalAssetCapabilitiesSnapshot>* capabilities)
{
    PhysicalAssetInfo info;
    copyCommonFields(element, info);
    // Without a wrapped element the record ends with the common fields; even a capabilities list
    // passed by the caller is then not used.
    if (asset == nullptr || asset->element() == nullptr) {
        return info;
    }
    const std::string className = element.CreationClassName.value_or("");
    for (const ClassFields& entry : kClassFields) {
        if (entry.className == className) {
            entry.add(*asset->element(), info);
            // The names in the table are distinct, so no later entry could match.
            break;
        }
    }
    // Runs for every wrapped element, including one whose class is not in the table.
    addCapabilities(*asset->element(), capabilities, info);
    return info;
}

}  // namespace pelk
