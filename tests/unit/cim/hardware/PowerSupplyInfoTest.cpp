// Power supply records over the desktop fixture and variations of it: the
// input maps, the phase wiring texts, values the system sends in other
// forms, and failed against empty enumerations.
#include "cim/hardware/PowerSupplyInfo.h"
#include "cim/hardware/PowerSupplyValueMaps.h"

#include "PowerTestSupport.h"

#include <gtest/gtest.h>

namespace pelk {
namespace {

using testing::clientOf;
using testing::desktopRoot;
using testing::rows;

// Power supply tests in two styles. Most of them send a desktop tree, changed or not, through
// clientOf() and collectPowerSupplyInfo() and look at the resulting records; the last calls the
// value map functions directly with bare codes. The desktop tree holds a fully described supply
// first and a sparse spare second, so one listing covers both present and absent fields.
TEST(PowerSupplyInfoTest, DesktopPowerSuppliesInOneEnumeration)
{
    auto client = clientOf(desktopRoot());
    auto records = collectPowerSupplyInfo(client.get());
    ASSERT_TRUE(records.has_value());
    ASSERT_EQ(records->size(), 2U);
    const PowerSupplyInfo& first = records->front();
    EXPECT_EQ(first.DeviceID, "PSU0");
    // The raw number is kept unscaled and its unit is a field of its own: 260000 with "milliwatts"
    // is 260 W.
    EXPECT_EQ(first.TotalOutputPower, 260000U);
    EXPECT_EQ(first.ActiveInputVoltageText, "Range 1");
    EXPECT_EQ(first.TypeOfRangeSwitchingText, "Wide Range");
    EXPECT_EQ(first.NominalPhaseWiringTexts, (std::vector<std::string>{"A"}));
    EXPECT_EQ(first.OutputPowerUnits, "milliwatts");
    EXPECT_EQ(first.IsACOutput, false);
    EXPECT_EQ(first.HealthStateText, "OK");
    const PowerSupplyInfo& spare = records->back();
    // The spare lacks these properties. They must come out as empty optionals and not as 0, an
    // empty list or an empty text, while its enabled state is still mapped.
    EXPECT_FALSE(spare.TotalOutputPower.has_value());
    EXPECT_FALSE(spare.OperationalStatusTexts.has_value());
    EXPECT_FALSE(spare.ActiveInputVoltageText.has_value());
    EXPECT_FALSE(spare.NominalPhaseWiringTexts.has_value());
    EXPECT_EQ(spare.EnabledStateText, "Disabled");
    EXPECT_EQ(client->countOf("Enumerate"), 1U);
    EXPECT_EQ(client->requests().size(), 1U) << "a listing reads nothing but the enumeration";
}

TEST(PowerSupplyInfoTest, ValuesInOtherFormsAreReadOrLeftAbsent)
{
    // The type is the one declared for the property in the tree's class section, the value is what
    // the row carries, and an empty expected value means the field must be absent.
    struct Case {
        const char* type;
        Json::Value value;
        std::optional<std::uint32_t> expected;
    };
    // The text "650" is parsed to 650. 4294967296 is 2^32, one more than a uint32 holds, so both
    // as text and as uint64 it must be dropped and not wrapped to 0. The boolean must not turn
    // into 1.
    const Case cases[] = {{"string", "650", 650U},
                          {"string", "4294967296", std::nullopt},
                          {"uint64", Json::Value(Json::UInt64(4294967296ULL)), std::nullopt},
                          {"boolean", true, std::nullopt}};
    for (const Case& c : cases) {
        Json::Value root = desktopRoot();
        // Declared type and row value are changed together, so that the row matches its class in
        // each case.
        root["classes"]["CIM_PowerSupply"]["properties"]["TotalOutputPower"] = c.type;
        rows(root, "CIM_PowerSupply")[0]["TotalOutputPower"] = c.value;
        // Zero is a present value, so it must give "0 hours" and not an absent text.
        rows(root, "CIM_PowerSupply")[0]["PowerOnHours"] = 0;
        auto records = collectPowerSupplyInfo(clientOf(root).get());
        ASSERT_TRUE(records.has_value());
        EXPECT_EQ(records->front().TotalOutputPower, c.expected) << c.type << " " << c.value.toStyledString();
        EXPECT_EQ(records->front().PowerOnHoursText, "0 hours");
        EXPECT_EQ(records->front().ElementName, "Power supply") << "the other fields stay";
    }
}

TEST(PowerSupplyInfoTest, FailedEnumerationIsToldApartFromAnEmptyOne)
{
    auto client = clientOf(desktopRoot());
    client->addFault("CIM_PowerSupply", "Enumerate");
    EXPECT_FALSE(collectPowerSupplyInfo(client.get()).has_value());
    Json::Value root = desktopRoot();
    // Leaves the class in place without rows: a successful enumeration with an empty list, against
    // the missing value of the faulted client above.
    rows(root, "CIM_PowerSupply") = Json::Value(Json::arrayValue);
    auto none = collectPowerSupplyInfo(clientOf(root).get());
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());
}

TEST(PowerSupplyInfoTest, InputMaps)
{
    struct Case {
        std::uint16_t code;
        const char* voltage;
        const char* switching;
    };
    // Codes 1 to 6 are named in both maps. 0 and 7 lie just outside them and 65535 is the largest
    // uint16; these give an empty text, not "Unknown", which belongs to code 2 alone.
    const Case cases[] = {{0, "", ""},
                          {1, "Other", "Other"},
                          {2, "Unknown", "Unknown"},
                          {3, "Range 1", "Manual"},
                          {4, "Range 2", "Autoswitch"},
                          {5, "Both", "Wide Range"},
                          {6, "Neither", "Not Applicable"},
                          {7, "", ""},
                          {65535, "", ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(activeInputVoltageText(c.code), c.voltage) << c.code;
        EXPECT_EQ(rangeSwitchingText(c.code), c.switching) << c.code;
    }
    // The list keeps its order and its length: the second 3 gives a second "B", and the unnamed
    // codes 1 and 4294967295 give empty texts in their places. Here 0 is the code for "Unknown",
    // unlike in the two maps above.
    EXPECT_EQ(nominalPhaseWiringTexts({2, 3, 4, 0, 1, 3, 4294967295U}),
              (std::vector<std::string>{"A", "B", "C", "Unknown", "", "B", ""}));
}

}  // namespace
}  // namespace pelk
