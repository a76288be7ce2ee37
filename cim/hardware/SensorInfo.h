// The records a sensor is shown by. SensorInfo carries what every sensor has;
// NumericSensorInfo adds the units, the reading scaled by UnitModifier and
// the six thresholds. Thresholds keep their raw value (what a threshold is
// set with) beside a text scaled like the reading, so the two compare.
#pragma once

#include "cim/hardware/classes/CIM_NumericSensor.h"
#include "cim/hardware/classes/CIM_Sensor.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pelk {

struct SensorInfo {
    std::optional<std::string> SystemCreationClassName;
    std::optional<std::string> SystemName;
    std::optional<std::string> CreationClassName;
    std::optional<std::string> DeviceID;
    std::optional<std::string> ElementName;
    std::optional<std::uint16_t> SensorType;
    std::optional<std::string> SensorTypeText;
    std::optional<std::string> OtherSensorTypeDescription;
    std::optional<std::vector<std::string>> PossibleStates;
    std::optional<std::string> CurrentState;
    std::optional<std::uint16_t> EnabledState;
    std::optional<std::string> EnabledStateText;
    std::optional<std::uint16_t> RequestedState;
    std::optional<std::string> RequestedStateText;
    std::optional<std::vector<std::uint16_t>> OperationalStatus;
    std::optional<std::vector<std::string>> OperationalStatusTexts;
    std::optional<std::uint16_t> HealthState;
    std::optional<std::string> HealthStateText;
};

// The threshold properties in the order of their codes (0 LowerThresholdNonCritical
// ... 5 UpperThresholdFatal), which is also the order of NumericSensorInfo::Thresholds.
inline constexpr std::array<const char*, 6> kThresholdProperties{
    "LowerThresholdNonCritical", "UpperThresholdNonCritical", "LowerThresholdCritical",
    "UpperThresholdCritical",    "LowerThresholdFatal",       "UpperThresholdFatal"};

struct SensorThreshold {
    // Raw, in the units of CurrentReading before scaling.
    std::optional<std::int32_t> value;
    // The scaled value, a blank and the BaseUnits text; absent without
    // either of them.
    std::optional<std::string> text;
};

struct NumericSensorInfo : SensorInfo {
    std::optional<std::uint16_t> BaseUnits;
    std::optional<std::string> BaseUnitsText;
    std::optional<std::int32_t> UnitModifier;
    std::optional<std::uint16_t> RateUnits;
    std::optional<std::string> RateUnitsText;
    // CurrentReading times 10^UnitModifier; absent without CurrentReading.
    std::optional<double> Reading;
    // formatFixed of the reading, a blank and the BaseUnits text; absent
    // without either of them.
    std::optional<std::string> ReadingText;
    std::array<SensorThreshold, 6> Thresholds{};
    std::optional<std::vector<std::uint16_t>> SupportedThresholds;
    std::optional<std::vector<std::uint16_t>> SettableThresholds;
};

SensorInfo makeSensorInfo(const CIM_SensorSnapshot& snapshot);
NumericSensorInfo makeNumericSensorInfo(const CIM_NumericSensorSnapshot& snapshot);

// A threshold in the units of the reading: the raw value times
// 10^UnitModifier, as exact decimal text (see scaledDecimalText).
std::string scaledThresholdText(std::int32_t raw, const std::optional<std::int32_t>& unitModifier);

}  // namespace pelk
