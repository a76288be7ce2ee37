// The wrappers the command layer holds a sensor in. CSensor keeps the sensor
// as it was enumerated; CNumericSensor reads it again as a numeric sensor, so
// that every sensor, numeric or not, gives one record (a plain sensor simply
// lacks the numeric properties).
#pragma once

#include "cim/core/CIMHandle.h"
#include "cim/hardware/SensorInfo.h"
#include "cim/hardware/classes/CIM_NumericSensor.h"
#include "cim/hardware/classes/CIM_Sensor.h"

#include <optional>

namespace pelk {

class CSensor {
public:
    // Holds its own copy of `sensor` (same client, shared instance).
    explicit CSensor(const CIM_Sensor& sensor);
    // A copy of the held sensor; an empty wrapper stays empty.
    CSensor(const CSensor& other) = default;
    CSensor& operator=(const CSensor& other) = default;
    CSensor(CSensor&&) noexcept = default;
    CSensor& operator=(CSensor&&) noexcept = default;
    virtual ~CSensor() = default;

    // The record of the held sensor as it stands; no request.
    SensorInfo getSensorInfo() const;
    const CIMHandle<CIM_Sensor>& sensor() const { return sensor_; }

protected:
    CSensor() = default;

    CIMHandle<CIM_Sensor> sensor_;
};

class CNumericSensor : public CSensor {
public:
    // Reads the sensor's instance again as a CIM_NumericSensor (one
    // GetInstance); the enumerated data stay when the system does not have
    // it, and a read that failed is a failed read (SecondaryRead.h).
    // std::logic_error when the sensor has no client (or no object).
    static CNumericSensor create(const CSensor& sensor);

    CNumericSensor(const CNumericSensor&) = delete;
    CNumericSensor& operator=(const CNumericSensor&) = delete;
    CNumericSensor(CNumericSensor&&) noexcept = default;
    CNumericSensor& operator=(CNumericSensor&&) noexcept = default;
    ~CNumericSensor() override = default;

    CIM_NumericSensor& numeric() const { return *numeric_; }
    // The record of the numeric object as it stands; no request.
    NumericSensorInfo getNumericSensorInfo() const;

    // CurrentReading times 10^UnitModifier (none: 1), from the instance
    // create read, so no request: one read of the sensor is its reading.
    // The raw reading when the modifier would overflow it or wipe it out;
    // nothing when the instance holds no reading.
    std::optional<double> currentReading() const;

private:
    CNumericSensor() = default;

    CIMHandle<CIM_NumericSensor> numeric_;
};

}  // namespace pelk
