// Scaling of raw sensor values by their unit modifier.
#include "cim/hardware/SensorScaling.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace pelk {

namespace {

// Beyond this many places the exact text would be longer than any reading
// needs; a sint32 has at most ten digits.
constexpr std::int64_t kMaxExactPlaces = 24;

}  // namespace

double scaleByUnitModifier(std::int32_t value, std::optional<std::int32_t> modifier)
{
    double factor = 1.0;
    const std::int64_t steps = modifier ? std::llabs(static_cast<std::int64_t>(*modifier)) : 0;
    const bool up = modifier && *modifier > 0;
    // Once the factor is infinite or zero further steps leave it so.
    for (std::int64_t i = 0; i < steps && factor != 0.0 && !std::isinf(factor); ++i) {
        factor = up ? factor * 10.0 : factor / 10.0;
    }
    return static_cast<double>(value) * factor;
}

std::string formatFixed(double value)
{
    const int length = std::snprintf(nullptr, 0, "%f", value);
    if (length <= 0) {
        return {};
    }
    std::string text(static_cast<std::size_t>(length), '\0');
    std::snprintf(text.data(), text.size() + 1, "%f", value);
    return text;
}

std::string scaledDecimalText(std::int32_t value, std::int32_t modifier)
{
    const std::int64_t places = std::llabs(static_cast<std::int64_t>(modifier));
    if (places > kMaxExactPlaces) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", scaleByUnitModifier(value, modifier));
        return text;
    }
    const bool negative = value < 0;
    std::string digits = std::to_string(std::llabs(static_cast<std::int64_t>(value)));
    if (modifier >= 0) {
        if (value != 0) {
            digits.append(static_cast<std::size_t>(places), '0');
        }
    } else {
        const auto fraction = static_cast<std::size_t>(places);
        if (digits.size() <= fraction) {
            digits.insert(0, fraction + 1 - digits.size(), '0');
        }
        digits.insert(digits.size() - fraction, 1, '.');
    }
    return negative ? "-" + digits : digits;
}

}  // namespace pelk
