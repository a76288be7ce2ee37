// toCimValue: typed and textual numbers, the 32-bit bound and other types.
#include "cim/core/CimValueConversion.h"

#include "wsman/ValueErrors.h"

#include <gtest/gtest.h>

#include <optional>

namespace pelk {
namespace {

// Checks that toCimValue turns a CCIMData into a 32-bit number, or throws EInvalidValueObject
// carrying the type of the data it rejects. Typed inputs are built by typedNumber and textual ones
// by CCIMData::fromString, and one table drives both outcomes. A last step covers the second
// argument, which empties the source object when true.
CCIMData typedNumber(CMPIType type, std::uint64_t number)
{
    CMPIValue value{};
    // The type tag must agree with the union member written. Any type other than CMPI_uint32 is
    // stored as 16 bits, so a larger number would be cut: 65537 would become 1.
    if (type == CMPI_uint32) {
        value.uint32 = static_cast<std::uint32_t>(number);
    } else {
        value.uint16 = static_cast<std::uint16_t>(number);
    }
    return CCIMData(value, type, true);
}

TEST(CimValueConversionTest, NumbersAndTextsUpTo32Bits)
{
    struct ConversionCase {
        const char* name;
        CCIMData data;
        std::optional<std::uint32_t> value;  // none: EInvalidValueObject with `type`
        CMPIType type;
    };
    const ConversionCase cases[] = {
        {"uint32", typedNumber(CMPI_uint32, 4096), 4096, 0},
        {"text", CCIMData::fromString("4096"), 4096, 0},
        {"empty text", CCIMData::fromString(""), 0, 0},
        {"digits then letters", CCIMData::fromString("12abc"), 12, 0},
        {"no digits", CCIMData::fromString("abc"), 0, 0},
        {"largest", CCIMData::fromString("4294967295"), 4294967295u, 0},
        {"one above", CCIMData::fromString("4294967296"), std::nullopt, CMPI_string},
        {"negative", CCIMData::fromString("-1"), std::nullopt, CMPI_string},
        {"uint16", typedNumber(CMPI_uint16, 7), std::nullopt, CMPI_uint16},
    };
    for (const ConversionCase& row : cases) {
        SCOPED_TRACE(row.name);
        // The rows are const, while toCimValue takes an object that it can empty, so each row is
        // converted through its own copy.
        CCIMData data = row.data;
        if (row.value) {
            EXPECT_EQ(toCimValue(data, false), *row.value);
            continue;
        }
        try {
            toCimValue(data, false);
            // Reached only when the call returns; without it, a conversion that wrongly succeeds
            // would pass the row.
            ADD_FAILURE() << "no exception";
        } catch (const EInvalidValueObject& error) {
            EXPECT_EQ(error.type(), row.type);
        }
    }
    CCIMData released = CCIMData::fromString("9");
    EXPECT_EQ(toCimValue(released, true), 9u);
    EXPECT_TRUE(released.isEmpty());
}

}  // namespace
}  // namespace pelk
