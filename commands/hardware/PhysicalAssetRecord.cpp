// The output record of one physical asset.
#include "commands/hardware/PhysicalAssetRecord.h"

#include "commands/TextFieldPrinting.h"
#include "commands/TextOutput.h"

#include <algorithm>
#include <iostream>
#include <vector>
#include <string_view>

namespace vantrel {

namespace {

// Builds the output record of a physical element and writes it as JSON or text. The element's
// class name decides which version and memory fields are filled. Two kinds of missing value run
// through the code: "N/A" for a property that applies but has no value, and an empty string for
// one the class does not have. print removes the empty rows before it prints, so the choice made
// while filling decides what can appear.
bool isOneOf(const std::string& className, std::initializer_list<std::string_view> names)
{
    return std::find(names.begin(), names.end(), className) != names.end();
}

// Absent gives an empty text, not "N/A", so print drops the row when the element does not report
// the flag.
std::string yesNo(const std::optional<bool>& flag)
{
    if (!flag) {
        return {};
    }
    return *flag ? "Yes" : "No";
}

// An empty text is a row the element's class does not have: it stays out
// even verbose, where an "N/A" row shows.
std::vector<LabelValue> withoutEmpty(std::vector<LabelValue> rows)
{
    // Tests the value and not the label. "N/A" is not empty, so such rows stay in and are left to
    // the verbose setting.
    std::erase_if(rows, [](const LabelValue& row) { return row.second.empty(); });
    return rows;
}

// Fills only what depends on the class; fields not touched stay empty. A CIM_Chip gets its version
// and "N/A" for speed and capacity, while a CIM_Slot gets just the two "N/A" texts.
void fillClassTexts(const pelk::PhysicalAssetInfo& info, PhysicalAsset_Dispatcher& record)
{
    // An absent class name becomes an empty string, which matches none of the names below, so the
    // record gets no class texts. The comparison is exact, so the name of a derived class does not
    // match its base.
    const std::string className = info.CreationClassName.value_or("");
    if (isOneOf(className, {"CIM_Chip", "CIM_Chassis", "CIM_Card"})) {
        // This test stands apart from the chain below because chips, chassis and cards also need
        // the speed and capacity placeholders set there.
        record.version = valueOrNA(info.Version);
    }
    if (className == "CIM_PhysicalMemory") {
        // Missing memory properties become empty, so a module without a bank label has no such row
        // instead of one with "N/A".
        record.memoryType = info.MemoryTypeText.value_or("");
        record.memorySpeed = info.SpeedText.value_or("");
        record.memoryCapacity = info.CapacityText.value_or("");
        record.memoryBankLabel = info.BankLabel.value_or("");
        record.memoryFormFactor = info.FormFactorText.value_or("");
    } else if (isOneOf(className, {"CIM_Slot", "CIM_PhysicalPackage", "CIM_Chip", "CIM_Chassis", "CIM_Card"})) {
        record.memorySpeed = "N/A";
        record.memoryCapacity = "N/A";
    }
}

}  // namespace

void PhysicalAsset_Dispatcher::toJson(Json::Value& out) const
{
    writeIdentity(out);
    setTextMembers(out, {{"Name", name},
                         {"ElementName", elementName},
                         {"Manufacturer", manufacturer},
                         {"Model", model},
                         {"SerialNumber", serialNumber},
                         {"PartNumber", partNumber},
                         {"SKU", sku},
                         {"Tag", tag},
                         {"MemoryType", memoryType},
                         {"MemorySpeed", memorySpeed},
                         {"MemoryCapacity", memoryCapacity},
                         {"MemoryBankLabel", memoryBankLabel},
                         {"MemoryFormFactor", memoryFormFactor}});
    // Tests presence, not value, so slot number 0 is written. A 16-bit number fits the JSON
    // integer type without loss.
    if (slotNumber) {
        out["SlotNumber"] = static_cast<Json::Int>(*slotNumber);
    }
    setTextMembers(out, {{"ChassisType", chassisType}, {"ConnectorLayout", connectorLayout}});
    // A list that is present but empty is written as an empty array; an absent one leaves the
    // member out. print shows neither.
    if (connectorTypes) {
        Json::Value list(Json::arrayValue);
        for (const std::string& text : *connectorTypes) {
            list.append(text);
        }
        out["ConnectorType"] = list;
    }
    setTextMembers(out, {{"RackType", rackType},
                         {"Version", version},
                         {"PackageType", packageType},
                         {"CanbeFRUed", canBeFRUed},
                         {"IsHostingBoard", isHostingBoard}});
}

void PhysicalAsset_Dispatcher::print(bool verbose) const
{
    std::cout << "\nAsset Instance " << instanceNumber << "\n";
    // The name is left out of these rows, as it is the same constant for each asset and serves the
    // JSON only.
    printProperties(withoutEmpty({{"Element Name", elementName},
                     {"Manufacturer", manufacturer},
                     {"Model", model},
                     {"Serial Number", serialNumber},
                     {"Part Number", partNumber},
                     {"SKU", sku},
                     {"Tag", tag},
                     {"Memory Type", memoryType},
                     {"Memory Speed", memorySpeed},
                     {"Memory Capacity", memoryCapacity},
                     {"Memory Bank Label", memoryBankLabel},
                     {"Memory FormFactor", memoryFormFactor},
                     {"Chassis Type", chassisType},
                     {"Rack Type", rackType},
                     {"Version", version},
                     {"Package Type", packageType},
                     {"Can be FRUed ?", canBeFRUed},
                     {"Is HostingBoard ?", isHostingBoard}}),
                    kRecordLabelWidth, verbose);
    // Passes a fixed false where the neighbouring calls pass verbose, so this row is handled the
    // same way in both modes.
    printUintField("Slot Number", kRecordLabelWidth, slotNumber, false);
    printFieldIfAvailable("Connector Layout", kRecordLabelWidth, connectorLayout, verbose);
    // The pointer-like read is valid only after the presence test, which therefore comes first.
    if (connectorTypes && !connectorTypes->empty()) {
        printFieldList("Connector Type", kRecordLabelWidth, *connectorTypes);
    }
}

// General properties fall back to "N/A", while those of particular kinds of element fall back to
// an empty text that print drops.
PhysicalAsset_Dispatcher makePhysicalAssetDispatcher(const pelk::PhysicalAssetInfo& info,
                                                     std::int32_t instanceNumber)
{
    PhysicalAsset_Dispatcher record;
    record.setIdentity(instanceNumber, "/DASH/v1/PhysicalAssetCollection/PhysicalAsset",
                       "#PhysicalAsset.v1_0_0.PhysicalAsset");
    record.name = "PhysicalAsset";
    record.elementName = valueOrNA(info.ElementName);
    record.manufacturer = valueOrNA(info.Manufacturer);
    record.model = valueOrNA(info.Model);
    record.serialNumber = valueOrNA(info.SerialNumber);
    record.partNumber = valueOrNA(info.PartNumber);
    record.sku = valueOrNA(info.SKU);
    record.tag = valueOrNA(info.Tag);
    record.chassisType = info.ChassisPackageTypeText.value_or("");
    record.connectorLayout = info.ConnectorLayoutText.value_or("");
    record.rackType = info.TypeOfRackText.value_or("");
    record.packageType = info.PackageTypeText.value_or("");
    record.canBeFRUed = yesNo(info.FRUInfoSupported);
    record.isHostingBoard = yesNo(info.HostingBoard);
    // Stays optional, so toJson can still tell an absent list from an empty one.
    record.connectorTypes = info.ConnectorTypeTexts;
    record.slotNumber = info.Number;
    fillClassTexts(info, record);
    return record;
}

}  // namespace vantrel
