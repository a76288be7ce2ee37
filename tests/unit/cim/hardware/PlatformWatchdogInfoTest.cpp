// Platform watchdog records over the desktop fixture and variations of it:
// the "Other" rules of the monitored entity and of the action on expiration,
// a false flag kept as false, and a failed enumeration told apart from an
// empty one.
#include "cim/hardware/PlatformWatchdogInfo.h"

#include "PowerTestSupport.h"

#include <gtest/gtest.h>

namespace pelk {
namespace {

using testing::clientOf;
using testing::desktopRoot;
using testing::rows;

// Each test builds a JSON tree with desktopRoot(), changes the rows of CIM_PlatformWatchdogService
// where it needs a variation, and passes the tree to clientOf() to get a client that answers from
// it. collectPlatformWatchdogServiceInfo() then yields an optional list of records, where no value
// means the enumeration failed. Row changes go into the tree before the client is built, while a
// fault is set on the finished client.
TEST(PlatformWatchdogInfoTest, DesktopWatchdogInOneEnumeration)
{
    auto client = clientOf(desktopRoot());
    auto records = collectPlatformWatchdogServiceInfo(client.get());
    ASSERT_TRUE(records.has_value());
    ASSERT_EQ(records->size(), 1U);
    const PlatformWatchdogServiceInfo& watchdog = records->front();
    EXPECT_EQ(watchdog.Name, "Watchdog0");
    EXPECT_EQ(watchdog.MonitoredEntityTypeText, "Operating System");
    EXPECT_EQ(watchdog.ActionOnExpirationText, "System Reset");
    // The field is an optional, and an empty optional does not equal false, so this also proves
    // that the flag was read.
    EXPECT_EQ(watchdog.TimerExpired, false) << "false is a value";
    EXPECT_EQ(watchdog.Started, true);
    EXPECT_EQ(watchdog.StartMode, "Automatic");
    EXPECT_EQ(watchdog.SystemName, "DASH-DESKTOP-01");
    EXPECT_TRUE(watchdog.TimeoutInterval.has_value());
    EXPECT_EQ(watchdog.EnabledDefaultText, "Enabled");
    // Counts requests of all kinds, so an extra read per record would fail here.
    EXPECT_EQ(client->requests().size(), 1U);
}

TEST(PlatformWatchdogInfoTest, OtherDescriptionsNameOnlyTheOtherCode)
{
    struct Case {
        Json::Value entity;
        Json::Value entityOther;
        Json::Value action;
        Json::Value actionOther;
        std::optional<std::string> entityText;
        std::optional<std::string> actionText;
    };
    // Row one has code 1 with a description, which becomes the text. Row two has code 1 without
    // one and falls back to "Other", while action 5 ignores its description. Row three has no
    // entity code, so the text is absent despite the description, and action 9 gives a present but
    // empty text. Row four mirrors this with the two properties swapped.
    const Case cases[] = {
        {1, "Fan controller", 1, "Page the operator", std::string("Fan controller"),
         std::string("Page the operator")},
        {1, Json::Value(), 5, "ignored", std::string("Other"), std::string("System Power Off, then On")},
        {Json::Value(), "Fan controller", 9, Json::Value(), std::nullopt, std::string("")},
        {8, "ignored", Json::Value(), "Page the operator", std::string("Service Processor"), std::nullopt},
    };
    for (const Case& c : cases) {
        Json::Value root = desktopRoot();
        // A reference into this round's own tree, so the assignments below change what the client
        // serves and nothing carries over to the next case.
        Json::Value& watchdog = rows(root, "CIM_PlatformWatchdogService")[0];
        watchdog["MonitoredEntityType"] = c.entity;
        watchdog["OtherMonitoredEntityTypeDescription"] = c.entityOther;
        watchdog["ActionOnExpiration"] = c.action;
        watchdog["OtherActionOnExpiration"] = c.actionOther;
        // A null must read as absent, unlike the false of the desktop test.
        watchdog["TimerExpired"] = Json::Value();
        auto records = collectPlatformWatchdogServiceInfo(clientOf(root).get());
        ASSERT_TRUE(records.has_value());
        const PlatformWatchdogServiceInfo& info = records->front();
        EXPECT_EQ(info.MonitoredEntityTypeText, c.entityText) << c.entity.toStyledString();
        EXPECT_EQ(info.ActionOnExpirationText, c.actionText) << c.action.toStyledString();
        EXPECT_FALSE(info.TimerExpired.has_value());
        EXPECT_EQ(info.ElementName, "Platform watchdog") << "the other fields stay";
    }
}

TEST(PlatformWatchdogInfoTest, FailedEnumerationIsToldApartFromAnEmptyOne)
{
    auto client = clientOf(desktopRoot());
    client->addFault("CIM_PlatformWatchdogService", "Enumerate");
    EXPECT_FALSE(collectPlatformWatchdogServiceInfo(client.get()).has_value());
    Json::Value root = desktopRoot();
    // The class stays in the tree with no rows, so the enumeration succeeds and finds nothing.
    rows(root, "CIM_PlatformWatchdogService") = Json::Value(Json::arrayValue);
    auto none = collectPlatformWatchdogServiceInfo(clientOf(root).get());
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());
}

}  // namespace
}  // namespace pelk
