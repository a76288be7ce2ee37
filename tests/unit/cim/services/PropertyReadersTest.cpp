// Boolean conversion of CIM values and the optional-boolean copy.
#include "cim/services/PropertyReaders.h"
#include "wsman/CIMData.h"

#include "wsman/ValueErrors.h"

#include <gtest/gtest.h>

namespace pelk {
namespace {

// Checks how strictly CIM values turn into booleans and how an optional boolean is copied; this
// helper wraps a native boolean for the first test.
CCIMData booleanValue(bool value)
{
    CMPIValue native;
    native.boolean = value ? 1 : 0;
    return CCIMData(native, CMPI_boolean, false);
}

TEST(PropertyReadersTest, AsBoolReadsBooleansAndTrueFalseTextsOnly)
{
    EXPECT_TRUE(booleanValue(true).asBool());
    EXPECT_FALSE(booleanValue(false).asBool());
    EXPECT_TRUE(CCIMData::fromString("True").asBool());
    EXPECT_FALSE(CCIMData::fromString("FALSE").asBool());
    for (const char* text : {"1", "yes", ""}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(CCIMData::fromString(text).asBool(), EInvalidValueObject);
    }
    CMPIValue number;
    number.uint16 = 1;
    // A number is refused even when it is 1: the type decides, not the value.
    EXPECT_THROW(CCIMData(number, CMPI_uint16, false).asBool(), EInvalidValueObject);
}

TEST(PropertyReadersTest, CopyOptionalBoolKeepsTargetForEmptySource)
{
    std::optional<bool> target = false;
    copyOptionalBool(std::nullopt, target);
    // An empty optional does not equal false, so this also shows that the target still holds a
    // value.
    EXPECT_EQ(target, false);
    copyOptionalBool(true, target);
    EXPECT_EQ(target, true);
    std::optional<bool> empty;
    copyOptionalBool(false, empty);
    EXPECT_EQ(empty, false);
}

}  // namespace
}  // namespace pelk
