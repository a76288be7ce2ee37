// The output record of one fan.
#include "commands/hardware/FanRecord.h"

#include "cim/core/DisplayFormatters.h"
#include "commands/TextFieldPrinting.h"
#include "commands/hardware/DeviceRows.h"
#include "commands/TextOutput.h"

#include <iostream>

namespace vantrel {

namespace {

// Tests whether the flag is there, not its value: a stored false still goes to yesNoToString, and
// only an empty optional gives "N/A".
std::string yesNoOrNA(const std::optional<bool>& flag)
{
    return flag ? pelk::yesNoToString(*flag) : "N/A";
}

}  // namespace

void Fan_Dispatcher::toJson(Json::Value& out) const
{
    writeIdentity(out);
    setTextMembers(out, {{"Name", name},
                         {"ElementName", elementName},
                         {"DeviceID", deviceId},
                         {"HealthState", healthState},
                         {"IsVariableSpeed", isVariableSpeed}});
    // The speed is written apart from the text members because it can be a text, a number or left
    // out. The presence test has to come first: makeFanDispatcher stores an absent speed as 0,
    // which would otherwise go out as a real speed of 0.
    if (!hasDesiredSpeed) {
        out["DesiredSpeed"] = "N/A";
    } else if (desiredSpeed != -1) {
        out["DesiredSpeed"] = desiredSpeed;
    }
    setTextMembers(out, {{"IsActiveCooling", isActiveCooling},
                         {"EnabledState", enabledState},
                         {"RequestedState", requestedState}});
    writeOptionalList(out, "OperationalState", operationalState);
}

void Fan_Dispatcher::print(bool verbose) const
{
    std::cout << "\nFan Instance " << instanceNumber << "\n";
    printDeviceRows({{"Element Name", elementName}, {"Device ID", deviceId}}, kRecordLabelWidth, verbose);
    // Health State goes through printField, so the other rows are split into two printDeviceRows
    // calls to keep it in its place between them.
    printField("Health State", kRecordLabelWidth, healthState, verbose);
    // The text row has no case of its own for -1: a present speed stored as -1 prints as "-1"
    // here, while toJson leaves the member out.
    printDeviceRows({{"Is Variable Speed", isVariableSpeed},
                     {"Desired Speed", hasDesiredSpeed ? std::to_string(desiredSpeed) : "N/A"},
                     {"Is Active Cooling", isActiveCooling},
                     {"Enabled State", enabledState},
                     {"Requested State", requestedState}},
                    kRecordLabelWidth, verbose);
    // An empty list counts as no list here: nothing to show but "N/A".
    const std::vector<std::string> states = operationalState.value_or(std::vector<std::string>{});
    printListProperty("Operational State", kRecordLabelWidth, !states.empty(), states, verbose);
}

Fan_Dispatcher makeFanDispatcher(const pelk::FanInfo& info, std::int32_t instanceNumber)
{
    Fan_Dispatcher record;
    record.setIdentity(instanceNumber, "/DASH/v1/FanCollection/Fan", "#Fan.v1_0_0.Fan");
    // A fixed word, not read from the fan. Only toJson writes it; the text block has no such row.
    record.name = "Fan";
    record.elementName = valueOrNA(info.ElementName);
    record.deviceId = valueOrNA(info.DeviceID);
    record.healthState = valueOrNA(info.HealthStateText);
    record.isVariableSpeed = yesNoOrNA(info.VariableSpeed);
    record.isActiveCooling = yesNoOrNA(info.ActiveCooling);
    record.enabledState = valueOrNA(info.EnabledStateText);
    record.requestedState = valueOrNA(info.RequestedStateText);
    record.hasDesiredSpeed = info.DesiredSpeed.has_value();
    // The step through uint32_t keeps the low 32 bits, and the signed cast then reads them as they
    // stand: 3000 stays 3000, while 4294967295 becomes -1, the value toJson tests for.
    record.desiredSpeed = static_cast<std::int32_t>(static_cast<std::uint32_t>(info.DesiredSpeed.value_or(0)));
    // Stays optional in the record. toJson passes it on unchanged, and print alone turns an absent
    // list into an empty one.
    record.operationalState = info.OperationalStatusTexts;
    return record;
}

}  // namespace vantrel
