// Sensor values in the units their BaseUnits name: a raw CIM value times ten
// to the power of the sensor's UnitModifier, as a real number or as text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pelk {

// `value` times 10^modifier, the factor built one multiplication or division
// by ten at a time (an absent modifier counts as 0). A modifier that would
// overflow the value or wipe it out leaves the raw value: a wild modifier
// must not turn a reading into infinity, NaN or zero.
double scaleByUnitModifier(std::int32_t value, std::optional<std::int32_t> modifier);

// "%f": six decimals, no exponent, a minus sign for negative values.
std::string formatFixed(double value);

// `value` times 10^modifier as exact decimal text: 12600 with -3 gives
// "12.600", 5 with 2 gives "500", -5 with -1 gives "-0.5". Modifiers beyond
// what any sensor uses give the real number in exponent form instead, so a
// wild modifier cannot make a huge text; the raw value's digits when that
// number is not representable.
std::string scaledDecimalText(std::int32_t value, std::int32_t modifier);

}  // namespace pelk
