// The output records of the sensor target.
#include "commands/hardware/SensorRecord.h"

#include "cim/hardware/SensorScaling.h"
#include "commands/TextFieldPrinting.h"
#include "commands/TextOutput.h"

#include <cstdlib>
#include <iomanip>
#include <iostream>

namespace vantrel {

namespace {

// Turns sensor data into output: a full sensor as JSON or text, and a single reading as JSON.
// makeSensorDispatcher copies the info with the reading, the unit modifier and the thresholds
// still optional, and the thresholds still raw. toJson and print apply the modifier to the
// thresholds only while writing, so the record itself never holds a scaled one. These two tables
// are read with the same index as the thresholds array, so all three must keep the order LNC, UNC,
// LC, UC, LF, UF.
constexpr std::array<const char*, 6> kThresholdKeys{"ThresholdLNC", "ThresholdUNC", "ThresholdLC",
                                                    "ThresholdUC",  "ThresholdLF",  "ThresholdUF"};
constexpr std::array<const char*, 6> kThresholdLabels{"Threshold LNC", "Threshold UNC", "Threshold LC",
                                                      "Threshold UC",  "Threshold LF",  "Threshold UF"};

// A row whose value may be negative: nothing when absent unless verbose ("N/A").
void printSignedRow(const char* label, const std::optional<std::string>& value, bool verbose)
{
    if (!value && !verbose) {
        return;
    }
    std::cout << std::left << std::setw(kRecordLabelWidth) << label << ": " << value.value_or("N/A") << std::endl;
}

// A missing modifier counts as 0, and a power of ten of 0 changes nothing, so both give false; -3
// gives true.
bool scaled(const std::optional<std::int32_t>& unitModifier) { return unitModifier.value_or(0) != 0; }

}  // namespace

// Each key is written even when its value is missing, except that the two lists are left to
// writeOptionalList.
void Sensor_Dispatcher::toJson(Json::Value& out) const
{
    writeIdentity(out);
    setTextMembers(out, {{"Name", name},
                         {"ElementName", elementName},
                         {"DeviceID", deviceId},
                         {"SensorType", sensorType},
                         {"CurrentState", currentState},
                         {"HealthState", healthState},
                         {"EnabledState", enabledState},
                         {"RequestedState", requestedState},
                         {"BaseUnit", baseUnit},
                         {"RateUnits", rateUnits}});
    writeOptionalList(out, "PossibleStates", possibleStates);
    writeOptionalList(out, "OperationalState", operationalState);
    // The member is a number when there is a reading and the string "N/A" otherwise, so a reader
    // has to check its type first. The modifier and the thresholds follow the same rule.
    out["SensorReading"] = reading ? Json::Value(*reading) : Json::Value("N/A");
    out["UnitModifier"] = unitModifier ? Json::Value(*unitModifier) : Json::Value("N/A");
    for (std::size_t i = 0; i < thresholds.size(); ++i) {
        const auto& value = thresholds[i];
        if (!value) {
            out[kThresholdKeys[i]] = "N/A";
        } else if (scaled(unitModifier)) {
            // Read back from the exact decimal text: 13200e-3 is 13.2, not 13.200000000000001.
            out[kThresholdKeys[i]] = std::strtod(pelk::scaledThresholdText(*value, unitModifier).c_str(), nullptr);
        } else {
            // Without scaling the raw value goes out as an integer: 70 stays 70 and does not
            // become a floating-point number.
            out[kThresholdKeys[i]] = *value;
        }
    }
}

// Leaves the name to the heading and puts the states, units and limits in the reading order of the
// text block. The signed rows drop out when their value is missing, unless verbose asks for "N/A".
void Sensor_Dispatcher::print(bool verbose) const
{
    const int width = kRecordLabelWidth;
    std::cout << "\nSensor Instance " << instanceNumber << "\n";
    printProperties({{"Element Name", elementName}}, width, verbose);
    printListProperty("Operational State", width, operationalState.has_value(),
                      operationalState.value_or(std::vector<std::string>{}), verbose);
    printProperties({{"Enabled State", enabledState},
                     {"Requested State", requestedState},
                     {"Device ID", deviceId},
                     {"Sensor Type", sensorType}},
                    width, verbose);
    printListProperty("Possible States", width, possibleStates.has_value(),
                      possibleStates.value_or(std::vector<std::string>{}), verbose);
    printProperties({{"Current State", currentState}, {"Base Unit", baseUnit}}, width, verbose);
    // printSignedRow takes text, so the number is converted first, and a missing one has to stay
    // nullopt to be recognised as absent. A modifier of -3 prints as "-3".
    printSignedRow("Unit Modifier", unitModifier ? std::optional(std::to_string(*unitModifier)) : std::nullopt,
                   verbose);
    printProperties({{"Rate Units", rateUnits}}, width, verbose);
    printFieldIfAvailable("Health State", width, healthState, verbose);
    printSignedRow("Sensor Reading", reading ? std::optional(pelk::formatFixed(*reading)) : std::nullopt, verbose);
    for (std::size_t i = 0; i < thresholds.size(); ++i) {
        const auto& value = thresholds[i];
        // The scaling happens here and not in the record: a raw 13200 with a modifier of -3 is
        // shown as 13.2 units, on the same scale as the reading.
        printSignedRow(kThresholdLabels[i],
                       value ? std::optional(pelk::scaledThresholdText(*value, unitModifier)) : std::nullopt,
                       verbose);
    }
}

// Copies the info without scaling anything. The reading and modifier keep their absence, since a 0
// in their place would look like a measured value.
Sensor_Dispatcher makeSensorDispatcher(const pelk::NumericSensorInfo& info, std::int32_t instanceNumber)
{
    Sensor_Dispatcher record;
    record.setIdentity(instanceNumber, "/DASH/v1/SensorCollection/Sensor", "#Sensor.v1_0_0.Sensor");
    record.name = "Sensor";
    record.elementName = valueOrNA(info.ElementName);
    record.deviceId = valueOrNA(info.DeviceID);
    record.sensorType = valueOrNA(info.SensorTypeText);
    record.currentState = valueOrNA(info.CurrentState);
    record.healthState = valueOrNA(info.HealthStateText);
    record.enabledState = valueOrNA(info.EnabledStateText);
    record.requestedState = valueOrNA(info.RequestedStateText);
    record.baseUnit = valueOrNA(info.BaseUnitsText);
    record.rateUnits = valueOrNA(info.RateUnitsText);
    record.reading = info.Reading;
    record.unitModifier = info.UnitModifier;
    // Copies by position, so the info must list its thresholds in the record's order and hold at
    // least as many. Only the value of an entry is taken over.
    for (std::size_t i = 0; i < record.thresholds.size(); ++i) {
        record.thresholds[i] = info.Thresholds[i].value;
    }
    record.possibleStates = info.PossibleStates;
    record.operationalState = info.OperationalStatusTexts;
    return record;
}

// valid guards the members because currentReading starts at -1.0, which could pass for a real
// measurement. An empty unit leaves its key out, so the reading then stands alone.
void SensorReading::toJson(Json::Value& out) const
{
    if (!valid) {
        return;
    }
    out["CurrentReading"] = currentReading;
    if (!baseUnit.empty()) {
        out["BaseUnit"] = baseUnit;
    }
}

}  // namespace vantrel
