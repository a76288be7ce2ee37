// Operating-system records over the desktop fixture and variations of it:
// the OSType text and its "Other" rule, the signed time zone, and a failed
// enumeration told apart from an empty one.
#include "cim/hardware/OperatingSystemInfo.h"

#include "PowerTestSupport.h"

#include <gtest/gtest.h>

namespace pelk {
namespace {

using testing::clientOf;
using testing::desktopRoot;
using testing::rows;

// Collects operating-system records from an in-memory client and checks what each property
// becomes. Most tests edit a fresh copy of the fixture, build a client from it and look at the
// first record, including a field they did not touch, to see that one odd property does not spoil
// the rest. The optional around the list reports whether the enumeration worked, and the optionals
// inside a record report whether a property had a usable value.
TEST(OperatingSystemInfoTest, DesktopOperatingSystemInOneEnumeration)
{
    auto client = clientOf(desktopRoot());
    auto records = collectOperatingSystemInfo(client.get());
    ASSERT_TRUE(records.has_value());
    ASSERT_EQ(records->size(), 1U);
    const OperatingSystemInfo& os = records->front();
    EXPECT_EQ(os.Name, "Debian GNU/Linux 12");
    EXPECT_EQ(os.OSType, 96);
    EXPECT_EQ(os.OSTypeText, "Debian 64-Bit");
    EXPECT_EQ(os.CurrentTimeZone, -300) << "the sign stays";
    EXPECT_EQ(os.TotalVisibleMemorySize, 16303588U);
    EXPECT_EQ(os.Distributed, false);
    EXPECT_EQ(os.EnabledStateText, "Enabled");
    EXPECT_EQ(os.AvailableRequestedStatesTexts, (std::vector<std::string>{"Enabled", "Disabled", "Reset"}));
    EXPECT_FALSE(os.TransitioningToStateText.has_value());
    EXPECT_EQ(client->requests().size(), 1U) << "a listing reads nothing but the enumeration";
}

TEST(OperatingSystemInfoTest, OtherTypeDescriptionNamesOnlyTheOtherType)
{
    struct Case {
        Json::Value osType;
        Json::Value otherType;
        std::optional<std::string> expected;
    };
    // The description counts only for type 1: with it the text is "Plan 9", without it "Other".
    // Type 36 keeps "LINUX" although a description is present, and a description without a type
    // gives no text.
    const Case cases[] = {
        {1, "Plan 9", std::string("Plan 9")},
        {1, Json::Value(), std::string("Other")},
        {36, "ignored", std::string("LINUX")},
        {Json::Value(), "Plan 9", std::nullopt},
    };
    for (const Case& c : cases) {
        Json::Value root = desktopRoot();
        Json::Value& os = rows(root, "CIM_OperatingSystem")[0];
        // A default Json::Value is null, so such a row leaves the member in place with a null
        // value, and the record treats it as missing.
        os["OSType"] = c.osType;
        os["OtherTypeDescription"] = c.otherType;
        auto records = collectOperatingSystemInfo(clientOf(root).get());
        ASSERT_TRUE(records.has_value());
        EXPECT_EQ(records->front().OSTypeText, c.expected) << c.osType.toStyledString();
        EXPECT_EQ(records->front().Version, "6.1.0-18-amd64") << "the other fields stay";
    }
}

TEST(OperatingSystemInfoTest, TimeZoneKeepsItsSignAndRange)
{
    struct Case {
        const char* type;
        Json::Value value;
        std::optional<std::int16_t> expected;
    };
    // -32768 is the lowest 16-bit value and must survive. 32768 and -32769 lie one step outside
    // the range and give no value; a plain narrowing would turn 32768 into -32768. The string rows
    // show that numbers sent as text are parsed too.
    const Case cases[] = {{"sint16", -32768, std::int16_t(-32768)},
                          {"string", "120", std::int16_t(120)},
                          {"string", "32768", std::nullopt},
                          {"string", "-32769", std::nullopt}};
    for (const Case& c : cases) {
        Json::Value root = desktopRoot();
        // The declared type changes with the value, so the string rows are really read as strings.
        root["classes"]["CIM_OperatingSystem"]["properties"]["CurrentTimeZone"] = c.type;
        rows(root, "CIM_OperatingSystem")[0]["CurrentTimeZone"] = c.value;
        auto records = collectOperatingSystemInfo(clientOf(root).get());
        ASSERT_TRUE(records.has_value());
        EXPECT_EQ(records->front().CurrentTimeZone, c.expected) << c.value.toStyledString();
        EXPECT_EQ(records->front().OSTypeText, "Debian 64-Bit") << "the other fields stay";
    }
}

TEST(OperatingSystemInfoTest, FailedEnumerationIsToldApartFromAnEmptyOne)
{
    auto client = clientOf(desktopRoot());
    client->addFault("CIM_OperatingSystem", "Enumerate");
    EXPECT_FALSE(collectOperatingSystemInfo(client.get()).has_value());
    Json::Value root = desktopRoot();
    // The class keeps its definition and loses only its instances, so the enumeration succeeds
    // with nothing to list.
    rows(root, "CIM_OperatingSystem") = Json::Value(Json::arrayValue);
    auto none = collectOperatingSystemInfo(clientOf(root).get());
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());
}

}  // namespace
}  // namespace pelk
