// The power-state lists when the system cannot be read: the failure is reported
// and the command fails, so a script never takes the missing list for success.
#include "commands/system/PowerWords.h"
#include "core/CommandContext.h"
#include "tests/unit/cim/services/PowerTestSupport.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(PowerWordsTest, UnreadableStateListsFail)
{
    struct Row {
        const char* name;
        int (*write)(const pelk::CIMHandle<pelk::CIM_ComputerSystem>&);
        const char* report;
    };
    const Row rows[] = {
        {"available", writeAvailablePowerStates, "Available Power States - N/A\n"},
        {"supported", writeSupportedPowerStates, "Supported Power States - N/A\n"},
    };
    auto client = pelk::testing::clientOf(pelk::testing::desktopRoot());
    auto system = pelk::testing::systemNamed(*client, "DASH-DESKTOP-01");
    // A handle without a connection cannot read the power data.
    const pelk::CIMHandle<pelk::CIM_ComputerSystem> unbound(
        std::make_unique<pelk::CIM_ComputerSystem>(system->instance()));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CommandContext::instance().initialize(CCmdOption(), {});
        ::testing::internal::CaptureStderr();
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(row.write(unbound), -1);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), row.report);
        CommandContext::instance().reset();
    }
}

}  // namespace
}  // namespace vantrel
