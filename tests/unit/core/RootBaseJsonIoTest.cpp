// The output settings a command-target object takes from the running command.
#include "core/RootBaseJsonIo.h"

#include "core/CommandContext.h"
#include "platform/VerboseSettings.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

// The accessors expose the two settings that the base class holds once the object is constructed;
// the execute methods do nothing here.
class ProbeTarget : public CRootBaseJsonIo {
public:
    int execute() override { return 0; }
    int executeThis() override { return 0; }
    std::uint8_t level() const { return verboseLevel_; }
    bool json() const { return jsonOutput_; }
};

TEST(RootBaseJsonIo, TakesTheCommandsOutputSettings) {
    struct Case {
        const char* name;
        bool initialized;
        bool jsonMode;
        bool agentMode;
        bool verbose;
        std::int32_t level;
        std::uint8_t expectedLevel;
        bool expectedJson;
    };
    // The global level counts only with a context whose verbose option is on: "text" has level 2
    // but yields 0. It is then clamped to the range of a byte, so 300 becomes 255 and -4 becomes
    // 0. JSON output is on for either JSON or agent mode.
    const Case cases[] = {
        {"no context", false, true, true, true, 3, 0, false},
        {"text", true, false, false, false, 2, 0, false},
        {"json", true, true, false, true, 3, 3, true},
        {"agent", true, false, true, false, 0, 0, true},
        {"large level", true, false, false, true, 300, 255, false},
        {"negative level", true, false, false, true, -4, 0, false},
    };
    // The level is a global shared with other tests, so it is saved here and put back after the
    // loop.
    const std::int32_t savedLevel = verboseLevel.load();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandContext& context = CommandContext::instance();
        // Without this reset the options of one row would still apply to a row that initialises
        // none.
        context.reset();
        if (c.initialized) {
            CCmdOption options;
            options.jsonMode = c.jsonMode;
            options.agentMode = c.agentMode;
            options.verbose = c.verbose;
            context.initialize(options, {});
        }
        // The level must be set before the target is constructed, as nothing updates the target
        // afterwards.
        verboseLevel = c.level;
        const ProbeTarget target;
        EXPECT_EQ(target.level(), c.expectedLevel);
        EXPECT_EQ(target.json(), c.expectedJson);
    }
    verboseLevel = savedLevel;
    CommandContext::instance().reset();
}

}  // namespace
}  // namespace vantrel
