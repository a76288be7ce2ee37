// Sensor wrappers and the threshold write.
#include "cim/hardware/Sensor.h"

#include "cim/core/SecondaryRead.h"
#include "wsman/CIMData.h"

#include <cmath>
#include <exception>
#include <memory>
#include <stdexcept>

namespace pelk {

CSensor::CSensor(const CIM_Sensor& sensor) : sensor_(std::make_unique<CIM_Sensor>(sensor)) {}

SensorInfo CSensor::getSensorInfo() const
{
    if (sensor_.empty()) {
        return {};
    }
    return makeSensorInfo(sensor_->snapshot());
}

CNumericSensor CNumericSensor::create(const CSensor& sensor)
{
    const CIM_Sensor* held = sensor.sensor().get();
    if (held == nullptr) {
        throw std::logic_error("COALObject::getClient() called before initialize()");
    }
    CIM_NumericSensor numeric(held->instance());
    IClient* client = held->getClient();
    numeric.initialize(client);
    try {
        numeric.refresh();
    } catch (const std::exception& error) {
        // A sensor the system will not fetch whole is shown as enumerated;
        // a fetch that failed would leave rows out unsaid.
        failedReadUnlessAbsent(CIM_NumericSensor::cimClassName, error);
    }
    CNumericSensor result;
    result.sensor_ = CIMHandle<CIM_Sensor>(std::make_unique<CIM_Sensor>(numeric));
    result.numeric_ = CIMHandle<CIM_NumericSensor>(std::make_unique<CIM_NumericSensor>(numeric));
    return result;
}

NumericSensorInfo CNumericSensor::getNumericSensorInfo() const { return makeNumericSensorInfo(numeric_->snapshot()); }

std::optional<double> CNumericSensor::currentReading() const
{
    const std::optional<std::int32_t> reading = numeric_->readSint32Property("CurrentReading");
    if (!reading) {
        return std::nullopt;
    }
    const std::int32_t modifier = numeric_->readSint32Property("UnitModifier").value_or(0);
    const double scaled = std::pow(10.0, static_cast<double>(modifier)) * static_cast<double>(*reading);
    // A modifier that overflows the reading or wipes it out would show
    // infinity, NaN or zero: the raw reading says more.
    if (*reading == 0 || !std::isnormal(scaled)) {
        return static_cast<double>(*reading);
    }
    return scaled;
}

void CIM_NumericSensor::setThreshold(const std::string& name, std::int32_t value)
{
    CMPIValue raw{};
    raw.sint32 = value;
    const CCIMData data(raw, CMPI_sint32, false);
    raiseUnreportedFailure();
    getClient()->setProperty(instance().getObjectPath(), name, data);
}

}  // namespace pelk
