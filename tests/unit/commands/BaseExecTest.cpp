// The output settings an executor takes from its command.
#include "commands/BaseExec.h"
#include "core/CommandContext.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

// Derives from CBaseExec to read its verboseLevel_ and jsonOutput_, and checks them on executors
// built after the shared CommandContext was reset or initialized.
struct ProbeExec : CBaseExec {
    std::uint8_t level() const { return verboseLevel_; }
    bool json() const { return jsonOutput_; }
};

TEST(BaseExecTest, SettingsFollowTheContext)
{
    CommandContext& context = CommandContext::instance();
    context.reset();
    ProbeExec before;
    EXPECT_EQ(before.level(), 0);
    EXPECT_FALSE(before.json());

    CCmdOption options;
    options.agentMode = true;
    context.initialize(options, {});
    EXPECT_TRUE(ProbeExec().json());
    EXPECT_TRUE(isJsonOutput(options));
    // Agent mode and JSON mode each turn JSON output on alone; with both off it is off.
    options.agentMode = false;
    EXPECT_FALSE(isJsonOutput(options));
    options.jsonMode = true;
    EXPECT_TRUE(isJsonOutput(options));
    context.reset();
}

}  // namespace
}  // namespace vantrel
