// Filling and writing the computer-system records.
#include "commands/system/ComputerSystemRecords.h"

#include "commands/TextOutput.h"
#include "core/OutputResult.h"
#include "core/ValueVocabularies.h"

#include <iostream>

namespace vantrel {

namespace {

// Turns the data read from a computer system into output records and writes them as JSON or text
// rows. The two build functions fill the same record type in different ways, a full listing or a
// short power status, and toJson() leaves out what the chosen form did not fill. A value that is
// missing on the system becomes "N/A" while building, so it stays visible, unlike an unused field.
// The small records at the end write lists of power states under a key their user sets.
constexpr int kSystemLabelWidth = 36;

// Skipping empty text is what lets one toJson() serve both forms: a field the form does not use
// stays empty and gets no key, while an unread one holds "N/A" and is written.
void setText(Json::Value& out, const char* key, const std::string& text)
{
    if (!text.empty()) {
        out[key] = text;
    }
}

// A list that was not read and an empty one look the same from here on; toJson() passes a false
// flag for both.
std::vector<std::string> listOrEmpty(const std::optional<std::vector<std::string>>& list)
{
    return list ? *list : std::vector<std::string>();
}

Json::Value stringArray(const std::vector<std::string>& values)
{
    // Created as an array from the start, so an empty list would give [] and not null.
    Json::Value array(Json::arrayValue);
    for (const std::string& value : values) {
        array.append(value);
    }
    return array;
}

void writeRedfishActions(Json::Value& out)
{
    // Each pair of brackets is one member name, dots and all: "#ComputerSystem.Reset" is a single
    // key inside "Actions", not a path. Json::Value creates the missing levels on the way.
    out["Actions"]["#ComputerSystem.Reset"]["ResetType@Redfish.AllowableValues"] =
        stringArray(resetTypeAllowableValues);
    out["Boot"]["BootSourceOverrideTarget@Redfish.AllowableValues"] =
        stringArray(bootSourceOverrideTargetAllowableValues);
}

}  // namespace

// Json::Value keeps object members sorted by key, so the order of these calls does not set the
// order in the output.
void ComputerSystem_Dispatcher::toJson(Json::Value& out) const
{
    setText(out, "@odata.id", odataId);
    setText(out, "@odata.type", odataType);
    writeStringArray(out, "AvailableRequestedPowerStates", AvailableRequestedPowerStates,
                     !AvailableRequestedPowerStates.empty());
    setText(out, "CurrentPowerState", CurrentPowerState);
    writeStringArray(out, "DedicatedTo", DedicatedTo, !DedicatedTo.empty());
    setText(out, "ElementName", ElementName);
    setText(out, "EnabledState", EnabledState);
    setText(out, "Id", Id);
    // -1 is the field's default and means that no number was given. buildPowerStatusRecord leaves
    // it so, and its JSON has no "InstanceNumber".
    if (instanceNumber != -1) {
        out["InstanceNumber"] = instanceNumber;
    }
    setText(out, "Name", Name);
    setText(out, "PowerOnTime", PowerOnTime);
    setText(out, "PowerState", PowerState);
    setText(out, "PrimaryOwner", PrimaryOwner);
    setText(out, "PrimaryOwnerContact", PrimaryOwnerContact);
    writeStringArray(out, "RequestSupportedPowerStates", RequestSupportedPowerStates,
                     !RequestSupportedPowerStates.empty());
    setText(out, "RequestedPowerState", RequestedPowerState);
    setText(out, "RequestedState", RequestedState);
    writeStringArray(out, "SupportedPowerChangeCapabilities", SupportedPowerChangeCapabilities,
                     !SupportedPowerChangeCapabilities.empty());
    writeStringArray(out, "SupportedPowerStates", SupportedPowerStates, !SupportedPowerStates.empty());
    if (redfishActions) {
        writeRedfishActions(out);
    }
}

// Writes the fields of the listing form only; Id, PowerState and the odata fields have no row
// here. showAll is passed on to the row printers, which get the empty lists as well.
void ComputerSystem_Dispatcher::print(bool showAll, const std::string& title) const
{
    std::cout << "\n" << title << " Instance " << instanceNumber << "\n";
    printProperties({{"Name", Name},
                     {"Element Name", ElementName},
                     {"Primary Owner", PrimaryOwner},
                     {"Primary Owner Contact", PrimaryOwnerContact},
                     {"Enabled State", EnabledState},
                     {"Requested State", RequestedState},
                     {"Current Power State", CurrentPowerState},
                     {"Requested Power State", RequestedPowerState},
                     {"Power On Time", PowerOnTime}},
                    kSystemLabelWidth, showAll);
    // Holds pointers to the members, so no list is copied; they are valid for this call only.
    const std::pair<const char*, const std::vector<std::string>*> lists[] = {
        {"Dedicated To", &DedicatedTo},
        {"Supported Power Change Capabilities", &SupportedPowerChangeCapabilities},
        {"Supported Power States", &SupportedPowerStates},
        {"Request Supported Power States", &RequestSupportedPowerStates},
        {"Available Requested Power States", &AvailableRequestedPowerStates},
    };
    for (const auto& [label, items] : lists) {
        printListProperty(label, kSystemLabelWidth, !items->empty(), *items, showAll);
    }
}

void buildComputerSystemCollection(ComputerSystem_Dispatcher& record, const pelk::ComputerSystemInfo& info,
                                   std::int32_t instanceNumber)
{
    // Starts from a fresh record, so one used before carries nothing over, such as a PowerState
    // from the status form.
    record = ComputerSystem_Dispatcher();
    record.odataId = "/DASH/v1/ComputerSystemCollection/ComputerSystem";
    record.odataType = "#ComputerSystem.v1_0_1.ComputerSystem";
    record.Id = "ComputerSystem";
    record.Name = valueOrNA(info.Name);
    record.ElementName = valueOrNA(info.ElementName);
    record.PrimaryOwner = valueOrNA(info.PrimaryOwnerName);
    record.PrimaryOwnerContact = valueOrNA(info.PrimaryOwnerContact);
    record.EnabledState = valueOrNA(info.EnabledStateText);
    record.RequestedState = valueOrNA(info.RequestedStateText);
    record.CurrentPowerState = valueOrNA(info.power.PowerStateText);
    record.RequestedPowerState = valueOrNA(info.power.RequestedPowerStateText);
    // The time is an object and not text, so valueOrNA is not used and the missing case is handled
    // here.
    record.PowerOnTime = info.power.PowerOnTime ? info.power.PowerOnTime->toString() : "N/A";
    record.DedicatedTo = listOrEmpty(info.DedicatedTexts);
    record.SupportedPowerChangeCapabilities = listOrEmpty(info.capabilities.PowerChangeCapabilitiesTexts);
    record.SupportedPowerStates = listOrEmpty(info.capabilities.PowerStatesSupportedTexts);
    record.RequestSupportedPowerStates = listOrEmpty(info.capabilities.RequestedPowerStatesSupportedTexts);
    record.AvailableRequestedPowerStates = listOrEmpty(info.power.AvailableRequestedPowerStatesTexts);
    record.instanceNumber = instanceNumber;
    // Only this form sets the flag, so the reset and boot override values do not appear in a power
    // status.
    record.redfishActions = true;
}

// The identity differs from the listing form: Id is the system's Name and Name is its ElementName.
// A system with Name "host1" and ElementName "Lab" gives the Id "host1", the Name "Lab" and an
// odata id ending in "/Systems/host1". The state goes into PowerState, not CurrentPowerState, and
// so under another key.
void buildPowerStatusRecord(ComputerSystem_Dispatcher& record, const pelk::ComputerSystemInfo& info)
{
    record = ComputerSystem_Dispatcher();
    record.odataId = "/DASH/v1/Systems/" + valueOrNA(info.Name);
    record.odataType = "#ComputerSystem.v1_5_1.ComputerSystem";
    record.Id = valueOrNA(info.Name);
    record.Name = valueOrNA(info.ElementName);
    record.PowerState = valueOrNA(info.power.PowerStateText);
}

void CodeName::toJson(Json::Value& out) const
{
    // Written even when it is 0, since 0 cannot be told from an unset code; the two texts are left
    // out when empty.
    out["Code"] = Code;
    setText(out, "Description", Description);
    setText(out, "Name", Name);
}

void CS_PowerStates::toJson(Json::Value& out) const
{
    // Null means that no list was set. An empty array is not null, so it is still written under
    // the key.
    if (!states.isNull()) {
        out[key.empty() ? std::string("Power States") : key] = states;
    }
}

void CS_CodeNameTexts::toJson(Json::Value& out) const
{
    for (const std::string& entry : entries) {
        // The first append turns the new null member into an array. If the key already holds an
        // array, the entries are added to its end.
        out[key].append(entry);
    }
}

void CS_CodeNameObjects::toJson(Json::Value& out) const
{
    // Unlike CS_PowerStates there is no default name here, so the key has to be set before
    // writing.
    if (!states.isNull()) {
        out[key] = states;
    }
}

}  // namespace vantrel
