// The output records of the sensor target: one sensor (Sensor_Dispatcher,
// which "show" and "enumerate sensor" fill) and one reading (SensorReading).
// Thresholds are kept raw, as setthreshold takes them, and shown scaled by
// the unit modifier like the reading, so a threshold compares with it.
#pragma once

#include "cim/hardware/SensorInfo.h"
#include "commands/TargetRecord.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace vantrel {

class Sensor_Dispatcher : public TargetRecord {
public:
    void toJson(Json::Value& out) const override;
    void print(bool verbose) const override;

    std::string name;
    std::string elementName;
    std::string deviceId;
    std::string sensorType;
    std::string currentState;
    std::string healthState;
    std::string enabledState;
    std::string requestedState;
    std::string baseUnit;
    std::string rateUnits;
    std::optional<double> reading;
    std::optional<std::int32_t> unitModifier;
    // LNC, UNC, LC, UC, LF, UF: raw values.
    std::array<std::optional<std::int32_t>, 6> thresholds{};
    OptionalList possibleStates;
    OptionalList operationalState;
};

Sensor_Dispatcher makeSensorDispatcher(const pelk::NumericSensorInfo& info, std::int32_t instanceNumber);

class SensorReading : public TargetRecord {
public:
    // "CurrentReading" and, when known, "BaseUnit"; nothing (JSON null) when not valid.
    void toJson(Json::Value& out) const override;
    void print(bool) const override {}

    double currentReading = -1.0;
    std::string baseUnit;
    bool valid = false;
};

}  // namespace vantrel
