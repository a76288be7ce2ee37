// Sensor records from the snapshots.
#include "cim/hardware/SensorInfo.h"

#include "cim/hardware/SensorScaling.h"

namespace pelk {

namespace {

// The fields every sensor record has, from either snapshot (the numeric one
// holds the same members in its CIM_Sensor block).
template <class Snapshot>
void copySensorFields(const Snapshot& snapshot, SensorInfo& info)
{
    info.SystemCreationClassName = snapshot.SystemCreationClassName;
    info.SystemName = snapshot.SystemName;
    info.CreationClassName = snapshot.CreationClassName;
    info.DeviceID = snapshot.DeviceID;
    info.ElementName = snapshot.ElementName;
    info.SensorType = snapshot.SensorType;
    info.SensorTypeText = snapshot.SensorTypeText;
    info.OtherSensorTypeDescription = snapshot.OtherSensorTypeDescription;
    info.PossibleStates = snapshot.PossibleStates;
    info.CurrentState = snapshot.CurrentState;
    info.EnabledState = snapshot.EnabledState;
    info.EnabledStateText = snapshot.EnabledStateText;
    info.RequestedState = snapshot.RequestedState;
    info.RequestedStateText = snapshot.RequestedStateText;
    info.OperationalStatus = snapshot.OperationalStatus;
    info.OperationalStatusTexts = snapshot.OperationalStatusTexts;
    info.HealthState = snapshot.HealthState;
    info.HealthStateText = snapshot.HealthStateText;
}

// The order is a contract: makeNumericSensorInfo stores entry i in Thresholds[i], and that index
// is also the threshold's code in kThresholdProperties. Lower and upper alternate within each
// severity, so index 3 must stay UpperThresholdCritical. Since all six have the same type, a swap
// here would still compile.
std::array<std::optional<std::int32_t>, 6> thresholdValues(const CIM_NumericSensorSnapshot& snapshot)
{
    return {snapshot.LowerThresholdNonCritical, snapshot.UpperThresholdNonCritical,
            snapshot.LowerThresholdCritical,    snapshot.UpperThresholdCritical,
            snapshot.LowerThresholdFatal,       snapshot.UpperThresholdFatal};
}

}  // namespace

SensorInfo makeSensorInfo(const CIM_SensorSnapshot& snapshot)
{
    SensorInfo info;
    copySensorFields(snapshot, info);
    return info;
}

// An absent modifier counts as 0, so the text is then the raw digits: 42 stays "42".
std::string scaledThresholdText(std::int32_t raw, const std::optional<std::int32_t>& unitModifier)
{
    return scaledDecimalText(raw, unitModifier.value_or(0));
}

NumericSensorInfo makeNumericSensorInfo(const CIM_NumericSensorSnapshot& snapshot)
{
    NumericSensorInfo info;
    copySensorFields(snapshot, info);
    info.BaseUnits = snapshot.BaseUnits;
    info.BaseUnitsText = snapshot.BaseUnitsText;
    info.UnitModifier = snapshot.UnitModifier;
    info.RateUnits = snapshot.RateUnits;
    info.RateUnitsText = snapshot.RateUnitsText;
    // The number and its text are separate steps: a sensor without a units text still gets its
    // Reading, only ReadingText stays absent. A CurrentReading of 12600 with UnitModifier -3 and
    // "Volts" gives 12.6 and "12.600000 Volts".
    if (snapshot.CurrentReading) {
        info.Reading = scaleByUnitModifier(*snapshot.CurrentReading, snapshot.UnitModifier);
        if (snapshot.BaseUnitsText) {
            info.ReadingText = formatFixed(*info.Reading) + " " + *snapshot.BaseUnitsText;
        }
    }
    const auto values = thresholdValues(snapshot);
    for (std::size_t i = 0; i < values.size(); ++i) {
        SensorThreshold& entry = info.Thresholds[i];
        // The raw value is kept even when no text can be made.
        entry.value = values[i];
        // Threshold text is built from integer digits and not through formatFixed, so its decimals
        // follow the modifier: 12600 with -3 and "Volts" gives "12.600 Volts", while value stays
        // 12600.
        if (entry.value && snapshot.BaseUnitsText) {
            entry.text = scaledThresholdText(*entry.value, snapshot.UnitModifier) + " " + *snapshot.BaseUnitsText;
        }
    }
    info.SupportedThresholds = snapshot.SupportedThresholds;
    info.SettableThresholds = snapshot.SettableThresholds;
    return info;
}

}  // namespace pelk
