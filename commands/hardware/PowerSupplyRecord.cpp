// The output record of one power supply.
#include "commands/hardware/PowerSupplyRecord.h"

#include "commands/TextFieldPrinting.h"
#include "commands/hardware/DeviceRows.h"
#include "commands/TextOutput.h"

#include <iostream>

namespace vantrel {

// Builds one flat record from a power supply's info and writes it as JSON members or as a text
// block. makePowerSupplyDispatcher must fill the record first; toJson and print then only read it,
// so both outputs show the same values. Texts are settled while filling, but the total power and
// the operational state stay optional until they are written.
void PowerSupply_Dispatcher::toJson(Json::Value& out) const
{
    writeIdentity(out);
    setTextMembers(out, {{"Name", name}, {"ElementName", elementName}, {"DeviceID", deviceId}});
    writeOptionalCount(out, "TotalPower", totalPower);
    setTextMembers(out, {{"HealthState", healthState},
                         {"EnabledState", enabledState},
                         {"RequestedState", requestedState}});
    writeOptionalList(out, "OperationalState", operationalState);
}

void PowerSupply_Dispatcher::print(bool verbose) const
{
    std::cout << "\nPower supply Instance " << instanceNumber << "\n";
    printDeviceRows({{"Element Name", elementName}, {"Device ID", deviceId}, {"Requested State", requestedState}},
                    kRecordLabelWidth, verbose);
    printField("Health State", kRecordLabelWidth, healthState, verbose);
    printField("Enabled State", kRecordLabelWidth, enabledState, verbose);
    printUintField("Total Power", kRecordLabelWidth, totalPower, verbose);
    // value_or only supplies a list to pass; the has_value flag beside it is what tells a missing
    // list from an empty one.
    printListProperty("Operational State", kRecordLabelWidth, operationalState.has_value(),
                      operationalState.value_or(std::vector<std::string>{}), verbose);
}

PowerSupply_Dispatcher makePowerSupplyDispatcher(const pelk::PowerSupplyInfo& info, std::int32_t instanceNumber)
{
    PowerSupply_Dispatcher record;
    record.setIdentity(instanceNumber, "/DASH/v1/PowerSupplyCollection/PowerSupply",
                       "#PowerSupply.v1_0_0.PowerSupply");
    record.name = "Power Supply";
    record.elementName = valueOrNA(info.ElementName);
    record.deviceId = valueOrNA(info.DeviceID);
    record.healthState = valueOrNA(info.HealthStateText);
    record.enabledState = valueOrNA(info.EnabledStateText);
    record.requestedState = valueOrNA(info.RequestedStateText);
    // These two skip valueOrNA because the record keeps them optional; how a missing one appears
    // is left to toJson and print.
    record.totalPower = info.TotalOutputPower;
    record.operationalState = info.OperationalStatusTexts;
    return record;
}

}  // namespace vantrel
