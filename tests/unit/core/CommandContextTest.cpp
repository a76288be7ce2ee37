// The one guard of the running command's context: every way in throws the same
// error until a command has initialised the calling thread's context.
#include "core/CommandContext.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

namespace vantrel {
namespace {

constexpr const char* kNotInitialized = "CommandContext is not initialized. Call initialize() first.";

// The text of the std::runtime_error `call` throws; empty when it throws none.
std::string runtimeErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "";
}

TEST(CommandContext, EveryWayInThrowsUntilInitialisedAndAgainAfterReset) {
    struct Case {
        const char* name;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"current", [] { CommandContext::current(); }},
        {"options", [] { CommandContext::instance().getOptions(); }},
        {"target index", [] { CommandContext::instance().getTargetIndex(); }},
    };
    CommandContext& context = CommandContext::instance();
    context.reset();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(runtimeErrorOf(c.call), kNotInitialized);
    }

    context.initialize(CCmdOption{}, {"show"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(runtimeErrorOf(c.call), "");
    }
    EXPECT_EQ(&CommandContext::current(), &context);
    EXPECT_EQ(CommandContext::current().words, std::vector<std::string>{"show"});

    std::string otherThread;
    std::thread([&otherThread] { otherThread = runtimeErrorOf([] { CommandContext::current(); }); }).join();
    EXPECT_EQ(otherThread, kNotInitialized) << "each thread runs its own command";

    context.reset();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(runtimeErrorOf(c.call), kNotInitialized);
    }
}

}  // namespace
}  // namespace vantrel
