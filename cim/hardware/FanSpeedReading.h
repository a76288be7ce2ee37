// A fan's current speed, taken from its tachometer: the first sensor with
// SensorType 5 among those associated with the fan. The fan's only reading
// that sends requests while a record is made.
#pragma once

#include "cim/core/CIMHandle.h"
#include "cim/hardware/classes/CIM_Fan.h"

#include <cstdint>
#include <optional>
#include <string>

namespace pelk {

// The tachometer's CurrentReading scaled by its UnitModifier, as a stream
// writes a double by default ("2400", "1.5e+06"); else its CurrentState;
// else nothing. Nothing too when the fan has no tachometer or when the
// system refuses a request of the walk (a CIM error): a speed that cannot be
// read must not cost the caller the fan's other fields. A lost connection
// and std::logic_error (a fan without a client) pass.
std::optional<std::string> readFanSpeedReading(const CIMHandle<CIM_Fan>& fan);

// CurrentReading times ten to the power UnitModifier (no modifier: 1);
// nothing without a reading.
std::optional<double> scaledSensorReading(std::optional<std::int32_t> reading, std::optional<std::int32_t> modifier);

// The number as an output stream writes it with its default format and the
// classic locale: six significant digits, no trailing zeros.
std::string formatSpeedReading(double value);

}  // namespace pelk
