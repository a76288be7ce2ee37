// The sensor value maps at their edges and the scaling of raw values by the
// unit modifier, positive, zero, negative and beyond any real sensor.
#include "cim/hardware/SensorScaling.h"
#include "cim/hardware/SensorValueMaps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace pelk {
namespace {

// Two groups of checks on pure functions. The first runs codes through the maps for sensor type,
// base unit, rate unit and threshold name. The second sends a raw value and its modifier down two
// paths: scaleByUnitModifier() returns a double, which formatFixed() prints with six decimals, and
// scaledDecimalText() writes the decimal text straight from the integers. Both paths must fall
// back to the raw value when the scaled one would not fit a double.
struct MapCase {
    std::string (*map)(std::uint16_t);
    std::uint16_t code;
    const char* text;
};

TEST(SensorValueMapsTest, CodesAtTheEdgesOfEveryTable)
{
    // 17 is the last named sensor type, 18 to 32767 are reserved for DMTF, and the vendor range
    // starts at 32768. The other three maps have no reserved ranges and give an empty text past
    // their last name, as with base unit 68.
    const std::vector<MapCase> cases = {
        {sensorTypeText, 0, "Unknown"},
        {sensorTypeText, 2, "Temperature"},
        {sensorTypeText, 17, "Location"},
        {sensorTypeText, 18, "DMTF Reserved"},
        {sensorTypeText, 32767, "DMTF Reserved"},
        {sensorTypeText, 32768, "Vendor Reserved"},
        {sensorTypeText, 40000, "Vendor Reserved"},
        {baseUnitsText, 0, "Unknown"},
        {baseUnitsText, 2, "Degrees C"},
        {baseUnitsText, 5, "Volts"},
        {baseUnitsText, 19, "RPM"},
        {baseUnitsText, 53, "PPM (parts/million)"},
        {baseUnitsText, 67, "Decimal Degrees (DD)"},
        {baseUnitsText, 68, ""},
        {baseUnitsText, 65535, ""},
        {rateUnitsText, 0, "None"},
        {rateUnitsText, 9, "Per Year"},
        {rateUnitsText, 10, ""},
        {thresholdNameText, 0, "LowerThresholdNonCritical"},
        {thresholdNameText, 5, "UpperThresholdFatal"},
        {thresholdNameText, 6, ""},
    };
    for (const MapCase& c : cases) {
        EXPECT_EQ(c.map(c.code), c.text) << "code " << c.code;
    }
    // The unknown code 7 gives an empty text instead of being dropped, so names and codes stay
    // aligned.
    EXPECT_EQ(thresholdNames({0, 3, 7}),
              (std::vector<std::string>{"LowerThresholdNonCritical", "UpperThresholdCritical", ""}));
    EXPECT_TRUE(thresholdNames({}).empty());
}

// One row checks both paths. A null fixed text means that formatFixed() is not checked for that
// row.
struct ScaleCase {
    std::int32_t value;
    std::optional<std::int32_t> modifier;
    double scaled;
    const char* fixed;    // formatFixed of the scaled value
    const char* decimal;  // scaledDecimalText (modifier 0 when absent)
};

TEST(SensorValueMapsTest, ValuesScaleByTheirUnitModifier)
{
    // The decimal text has exactly as many decimals as a negative modifier asks for: 13200 with -3
    // is "13.200" and 0 is "0.000". In the last row six decimals round to -2.147484, while the
    // decimal text keeps all nine. That row also uses the smallest int32, whose positive
    // counterpart does not fit the type.
    const std::vector<ScaleCase> cases = {
        {45, std::nullopt, 45.0, "45.000000", "45"},
        {45, 0, 45.0, "45.000000", "45"},
        {1234, -2, 12.34, "12.340000", "12.34"},
        {-1234, -2, -12.34, "-12.340000", "-12.34"},
        {12096, -3, 12.096, "12.096000", "12.096"},
        {13200, -3, 13.2, "13.200000", "13.200"},
        {5, -3, 0.005, "0.005000", "0.005"},
        {-5, -1, -0.5, "-0.500000", "-0.5"},
        {0, -3, 0.0, "0.000000", "0.000"},
        {0, 3, 0.0, "0.000000", "0"},
        {5, 2, 500.0, "500.000000", "500"},
        {-7, 6, -7000000.0, "-7000000.000000", "-7000000"},
        {std::numeric_limits<std::int32_t>::min(), -9, -2.147483648, "-2.147484", "-2.147483648"},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " e" + std::to_string(c.modifier.value_or(0)));
        const double scaled = scaleByUnitModifier(c.value, c.modifier);
        EXPECT_DOUBLE_EQ(scaled, c.scaled);
        EXPECT_EQ(formatFixed(scaled), c.fixed);
        EXPECT_EQ(scaledDecimalText(c.value, c.modifier.value_or(0)), c.decimal);
    }
}

TEST(SensorValueMapsTest, WildModifiersStayBoundedAndFinite)
{
    // A controller's bad UnitModifier must neither build a huge text nor spin.
    EXPECT_LT(scaledDecimalText(1, std::numeric_limits<std::int32_t>::max()).size(), 16U);
    // The text changes to exponent form somewhere above modifier 24, which is still written out in
    // full, and at the latest at 30.
    EXPECT_EQ(scaledDecimalText(3, 30), "3e+30");
    EXPECT_EQ(scaledDecimalText(3, 24), "3000000000000000000000000");
}

TEST(SensorValueMapsTest, ScalingThatOverflowsOrUnderflowsKeepsTheRawValue)
{
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    // 2147483647 with modifier 300 would be about 2.1e309 and overflows, whereas 3e300 still fits.
    // 5 with -400 would underflow to 0, so the raw 5 is kept. The modifier kMin cannot be negated
    // within an int32, while kMin + 1 can, so both are tried.
    const std::vector<ScaleCase> cases = {
        {5, 309, 5.0, "5.000000", "5"},
        {5, kMax, 5.0, "5.000000", "5"},
        {0, 400, 0.0, "0.000000", "0"},
        {-7, 400, -7.0, "-7.000000", "-7"},
        {kMax, 300, kMax, "2147483647.000000", "2147483647"},
        {5, -400, 5.0, "5.000000", "5"},
        {-5, kMin, -5.0, "-5.000000", "-5"},
        {5, kMin + 1, 5.0, "5.000000", "5"},
        {0, kMin, 0.0, "0.000000", "0"},
        // Still representable: scaled as usual.
        {3, 300, 3e300, nullptr, "3e+300"},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " e" + std::to_string(c.modifier.value_or(0)));
        const double scaled = scaleByUnitModifier(c.value, c.modifier);
        EXPECT_DOUBLE_EQ(scaled, c.scaled);
        // The row for 3e300 is left out here, as its fixed form would run to 301 digits before the
        // decimal point.
        if (c.fixed != nullptr) {
            EXPECT_EQ(formatFixed(scaled), c.fixed);
        }
        EXPECT_EQ(scaledDecimalText(c.value, c.modifier.value_or(0)), c.decimal);
    }
}

}  // namespace
}  // namespace pelk
