// The tachometer walk of a fan.
#include "cim/hardware/FanSpeedReading.h"

#include "cim/core/Associations.h"
#include "cim/core/SecondaryRead.h"
#include "wsman/PelkError.h"

#include <cmath>
#include <cstdlib>
#include <locale>
#include <sstream>

namespace pelk {

namespace {

constexpr std::uint16_t kTachometer = 5;

// The first tachometer of the walk, as the walk delivered it; a names-mode
// walk fetches each sensor, and a refused fetch raises ECIMError.
std::optional<COALObject> findTachometer(IClient* client, const COALObject& fan)
{
    for (CIMEnumerationCursor cursor = getAssociatedSensors(client, fan, {}); !cursor.isEnd(); cursor.next()) {
        COALObject sensor = cursor.get<COALObject>();
        if (sensor.readUint16Property("SensorType") == kTachometer) {
            return sensor;
        }
    }
    return std::nullopt;
}

// The tachometer with every property: the walk may have delivered fewer.
// When the system refuses the fetch, the walk's copy is read instead.
COALObject numericReadOf(const COALObject& tachometer)
{
    COALObject numeric(tachometer);
    try {
        numeric.refresh();
    } catch (const std::exception& error) {
        failedReadUnlessAbsent("CIM_NumericSensor", error);
        return tachometer;
    }
    return numeric;
}

std::optional<std::string> speedOf(const COALObject& tachometer)
{
    const COALObject numeric = numericReadOf(tachometer);
    if (auto reading = scaledSensorReading(numeric.readSint32Property("CurrentReading"),
                                           numeric.readSint32Property("UnitModifier"))) {
        return formatSpeedReading(*reading);
    }
    return tachometer.readStringProperty("CurrentState");
}

}  // namespace

std::optional<double> scaledSensorReading(std::optional<std::int32_t> reading, std::optional<std::int32_t> modifier)
{
    if (!reading) {
        return std::nullopt;
    }
    double factor = 1.0;
    // One multiplication or division a step; a controller's modifier is not
    // bounded, so the steps stop once the factor can no longer change.
    const std::int64_t steps = std::llabs(static_cast<long long>(modifier.value_or(0)));
    for (std::int64_t i = 0; i < steps && factor != 0.0 && std::isfinite(factor); ++i) {
        factor = *modifier > 0 ? factor * 10.0 : factor / 10.0;
    }
    return static_cast<double>(*reading) * factor;
}

std::string formatSpeedReading(double value)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

std::optional<std::string> readFanSpeedReading(const CIMHandle<CIM_Fan>& fan)
{
    if (fan.empty()) {
        return std::nullopt;
    }
    IClient* client = fan->getClient();
    try {
        auto tachometer = findTachometer(client, *fan);
        if (!tachometer) {
            return std::nullopt;
        }
        return speedOf(*tachometer);
    } catch (const std::exception& error) {
        // No speed when the system has no tachometer to read; a walk that
        // failed is said, not shown as "N/A" alone.
        failedReadUnlessAbsent("CIM_Sensor", error);
        return std::nullopt;
    }
}

}  // namespace pelk
