// The platform watchdog record as text and as JSON: the state lines the
// block repeats, a code without a text, and the lists with their presence.
#include "commands/hardware/PlatformWatchdogRecord.h"
#include "tests/unit/commands/PrintedRecord.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

// Builds one watchdog sample, converts it with makePlatformWatchdogDispatcher and compares the
// JSON and the quiet and verbose text. The sample mixes filled fields, unset ones and one empty
// text, which each output handles in its own way. Name is set as well, to show that it reaches the
// JSON but not the printed block.
pelk::PlatformWatchdogServiceInfo watchdog()
{
    pelk::PlatformWatchdogServiceInfo info;
    info.Name = "Watchdog0";
    info.ElementName = "Platform watchdog";
    info.EnabledStateText = "Enabled";
    // Both action fields hold the same words, and both are still written, each under its own key
    // and row.
    info.ActionOnExpirationText = "Page the operator";
    info.OtherActionOnExpiration = "Page the operator";
    info.MonitoredEntityTypeText = "";
    info.OperationalStatusTexts = std::vector<std::string>{"OK", "Stressed"};
    return info;
}

TEST(PlatformWatchdogRecordTest, Json)
{
    Json::Value out;
    makePlatformWatchdogDispatcher(watchdog(), 0).toJson(out);
    EXPECT_EQ(out["@odata.id"], "/DASH/v1/PlatformWatchdogCollection/PlatformWatchdog");
    EXPECT_EQ(out["@odata.type"], "#PlatformWatchdog.v1_0_0.PlatformWatchdog");
    EXPECT_EQ(out["Name"], "Watchdog0");
    EXPECT_EQ(out["ActionOnExpiration"], "Page the operator");
    EXPECT_EQ(out["OtherActionOnExpiration"], "Page the operator");
    EXPECT_FALSE(out.isMember("MonitoredEntityType")) << "a code without a text is left out";
    EXPECT_EQ(out["RequestedState"], "N/A");
    EXPECT_EQ(out["OperationalStatus"].size(), 2U);
    EXPECT_EQ(out["StatusDescriptions"], "N/A");
    EXPECT_EQ(out["AvailableRequestedStates"], "N/A");
    EXPECT_EQ(out["InstanceNumber"], 0);
    // The total is 26. The lookups above do not distort it: a missing key would be added as null,
    // but its own comparison would already have failed.
    EXPECT_EQ(out.size(), 2U + 20U + 3U + 1U) << "identity, the texts but the empty one, the lists, the number";
}

TEST(PlatformWatchdogRecordTest, Text)
{
    // Enabled State is expected twice, after the element name and again before the lists. The
    // lists use a wider label column than the rows above them, so their colons do not line up.
    EXPECT_EQ(printed(makePlatformWatchdogDispatcher(watchdog(), 0), false),
              "\nPlatformWatchdog Instance 0\n"
              "Element Name                : Platform watchdog\n"
              "Enabled State               : Enabled\n"
              "Action On Expiration        : Page the operator\n"
              "Other Action On Expiration  : Page the operator\n"
              "Enabled State               : Enabled\n"
              "Operational Status                            : OK,\n"
              "                                                Stressed\n");
    const std::string verbose = printed(makePlatformWatchdogDispatcher(watchdog(), 0), true);
    // The empty text has no JSON key, yet verbose text gives it an N/A row.
    EXPECT_NE(verbose.find("Monitored Entity Type       : N/A\n"), std::string::npos) << verbose;
    EXPECT_NE(verbose.find("Status Descriptions                           : N/A\n"), std::string::npos) << verbose;
    // The leading newline keeps the "Element Name" row from matching.
    EXPECT_EQ(verbose.find("\nName"), std::string::npos) << "the name is not printed";
}

}  // namespace
}  // namespace vantrel
