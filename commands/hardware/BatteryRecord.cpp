// The output record of one battery.
#include "commands/hardware/BatteryRecord.h"

#include "commands/TextFieldPrinting.h"
#include "commands/TextOutput.h"

#include <iostream>

namespace vantrel {

namespace {

// An unnamed charging code says no more than an absent one.
std::string textOrNA(const std::optional<std::string>& text)
{
    // An empty text becomes "N/A" here, whereas valueOrNA would pass it on as empty.
    return text && !text->empty() ? *text : "N/A";
}

}  // namespace

// Relies on the identity and fields that makeBatteryDispatcher has filled in. Absent texts already
// read "N/A" at this point, while the list and the counts are still optional and are written by
// helpers that take them as such.
void Battery_Dispatcher::toJson(Json::Value& out) const
{
    writeIdentity(out);
    setTextMembers(out, {{"Name", name},
                         {"ElementName", elementName},
                         {"DeviceID", deviceId},
                         {"BatteryStatus", batteryStatus},
                         {"ChargingStatus", chargingStatus}});
    writeOptionalList(out, "OperationalState", operationalState);
    setTextMembers(out, {{"HealthState", healthState},
                         {"EnabledState", enabledState},
                         {"RequestedState", requestedState},
                         {"Chemistry", chemistry},
                         {"DesignVoltage", designVoltage},
                         {"EstimatedRunTime", estimatedRunTime},
                         {"EstimatedChargeRemaining", estimatedChargeRemaining}});
    // Counts are handed over as optionals, not as text, so an absent count stays distinct from a
    // count of 0.
    writeOptionalCount(out, "MaxRechargeCount", maxRechargeCount);
    writeOptionalCount(out, "RechargeCount", rechargeCount);
    writeOptionalCount(out, "ExpectedLife", expectedLife);
    writeOptionalCount(out, "TimeToFullRecharge", timeToFullRecharge);
    writeOptionalCount(out, "MaxRechargeTime", maxRechargeTime);
    writeOptionalCount(out, "RemainingCapacity", remainingCapacity);
}

// Writes a heading, then the text rows, the operational states and the counts. `name` appears only
// in the JSON form. With `verbose` off, absent properties leave no line at all.
void Battery_Dispatcher::print(bool verbose) const
{
    std::cout << "\nBattery Instance " << instanceNumber << "\n";
    // The array order is the order of the printed lines and is independent of the member order in
    // toJson. A new text property needs an entry in both.
    const LabelValue rows[] = {{"Element Name", elementName},
                               {"Device ID", deviceId},
                               {"Requested State", requestedState},
                               {"Chemistry", chemistry},
                               {"Design Voltage", designVoltage},
                               {"Estimated Run Time", estimatedRunTime},
                               {"Estimated Charge Remaining", estimatedChargeRemaining},
                               {"Battery Status", batteryStatus},
                               {"Charging Status", chargingStatus},
                               {"Health State", healthState},
                               {"Enabled State", enabledState}};
    for (const auto& [label, value] : rows) {
        // A device ID that was absent arrives as "N/A" and is printed only with `verbose`. One
        // that was present but empty arrives as "" and is left out in both modes.
        printFieldIfAvailable(label, kRecordLabelWidth, value, verbose);
    }
    // The has_value flag carries the difference between no list and an empty one, which value_or
    // alone would lose. No list prints "N/A" with `verbose` and nothing otherwise.
    printListProperty("Operational State", kRecordLabelWidth, operationalState.has_value(),
                      operationalState.value_or(std::vector<std::string>{}), verbose);
    // Each 32-bit optional converts to the 64-bit one the printer takes, and absence is kept. A
    // count of 0 is a real value and is printed even without `verbose`.
    printUintField("Max Recharge Count", kRecordLabelWidth, maxRechargeCount, verbose);
    printUintField("Recharge Count", kRecordLabelWidth, rechargeCount, verbose);
    printUintField("Expected Life", kRecordLabelWidth, expectedLife, verbose);
    printUintField("Remaining Capacity", kRecordLabelWidth, remainingCapacity, verbose);
    printUintField("Time To Full Recharge", kRecordLabelWidth, timeToFullRecharge, verbose);
    printUintField("Max Recharge Time", kRecordLabelWidth, maxRechargeTime, verbose);
}

// Turns the battery's data into a record that owns copies of it, so the record does not depend on
// `info` afterwards. Absent texts are settled as "N/A" here, once for both output forms.
Battery_Dispatcher makeBatteryDispatcher(const pelk::BatteryInfo& info, std::int32_t instanceNumber)
{
    Battery_Dispatcher record;
    record.setIdentity(instanceNumber, "/DASH/v1/BatteryCollection/Battery", "#Battery.v1_0_0.Battery");
    // The name is the same for every battery; the instance number and the device ID tell them
    // apart.
    record.name = "Battery";
    record.elementName = valueOrNA(info.ElementName);
    record.deviceId = valueOrNA(info.DeviceID);
    record.batteryStatus = valueOrNA(info.BatteryStatusText);
    // The one text that goes through textOrNA: an empty charging status reads "N/A" and so still
    // gets its line in verbose output, where an empty text from valueOrNA would not.
    record.chargingStatus = textOrNA(info.ChargingStatusText);
    record.healthState = valueOrNA(info.HealthStateText);
    record.enabledState = valueOrNA(info.EnabledStateText);
    record.requestedState = valueOrNA(info.RequestedStateText);
    record.chemistry = valueOrNA(info.ChemistryText);
    record.designVoltage = valueOrNA(info.DesignVoltageText);
    record.estimatedRunTime = valueOrNA(info.EstimatedRunTimeText);
    record.estimatedChargeRemaining = valueOrNA(info.EstimatedChargeRemainingText);
    // Copied as an optional, because print and toJson both need to know whether there was a list
    // at all.
    record.operationalState = info.OperationalStatusTexts;
    record.maxRechargeCount = info.MaxRechargeCount;
    record.rechargeCount = info.RechargeCount;
    record.expectedLife = info.ExpectedLife;
    // The source field says "Charge" where the record and both outputs say "Recharge"; the value
    // is passed on unchanged.
    record.timeToFullRecharge = info.TimeToFullCharge;
    record.maxRechargeTime = info.MaxRechargeTime;
    record.remainingCapacity = info.RemainingCapacity;
    return record;
}

}  // namespace vantrel
