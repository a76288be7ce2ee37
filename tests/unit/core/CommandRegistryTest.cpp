// The command registry: rows by word and mode, a later row replacing an
// earlier one, and the answer for a word without a row.
#include "core/CommandRegistry.h"

#include "core/CommandContext.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

namespace vantrel {
namespace {

int answerOne() { return 1; }
int answerTwo() { return 2; }

TEST(CommandRegistry, RowsAreFoundByWordAndMode) {
    CommandRegistry registry;
    registry.add({"raw", CommandMode::text, answerOne});
    registry.add({"raw", CommandMode::json, answerTwo});
    registry.add({"textredirection connect", CommandMode::text, answerTwo});
    EXPECT_EQ(registry.run("raw", CommandMode::text), 1);
    EXPECT_EQ(registry.run("raw", CommandMode::json), 2);
    EXPECT_EQ(registry.find("textredirection connect", CommandMode::text), answerTwo);
    EXPECT_EQ(registry.find("textredirection", CommandMode::text), nullptr);
    EXPECT_EQ(registry.find("Raw", CommandMode::text), nullptr);
    EXPECT_EQ(registry.find(CommandRegistry::kTargetPath, CommandMode::text), nullptr);

    registry.add({"raw", CommandMode::text, answerTwo});
    EXPECT_EQ(registry.run("raw", CommandMode::text), 2);
}

TEST(CommandRegistry, WordWithoutARowIsNotSupported) {
    std::ostringstream err;
    std::streambuf* old = std::cerr.rdbuf(err.rdbuf());
    CommandContext::instance().initialize(CCmdOption{}, {"unown"});
    const CommandRegistry registry;
    const int result = registry.run("unown", CommandMode::text);
    registry.help(0);
    std::cerr.rdbuf(old);
    CommandContext::instance().reset();
    EXPECT_EQ(result, -1);
    EXPECT_EQ(err.str(), "Function not supported.\nFunction not supported.\n");
}

}  // namespace
}  // namespace vantrel
