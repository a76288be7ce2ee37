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

// `value` times 10^modifier, none when the product is no longer the value's
// scale: it overflowed to infinity, or a non-zero value underflowed to zero
// or into the imprecise subnormal range.
std::optional<double> representableScale(std::int32_t value, std::int32_t modifier)
{
    double factor = 1.0;
    const std::int64_t steps = std::llabs(static_cast<std::int64_t>(modifier));
    // Once the factor is infinite or zero further steps leave it so.
    for (std::int64_t i = 0; i < steps && factor != 0.0 && !std::isinf(factor); ++i) {
        factor = modifier > 0 ? factor * 10.0 : factor / 10.0;
    }
    if (value == 0) {
        return 0.0;
    }
    const double product = static_cast<double>(value) * factor;
    if (!std::isnormal(product)) {
        return std::nullopt;
    }
    return product;
}

}  // namespace

double scaleByUnitModifier(std::int32_t value, std::optional<std::int32_t> modifier)
{
    return representableScale(value, modifier.value_or(0)).value_or(static_cast<double>(value));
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
        const auto scaled = representableScale(value, modifier);
        if (!scaled) {
            return std::to_string(value);
        }
        char text[32];
        std::snprintf(text, sizeof text, "%g", *scaled);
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
