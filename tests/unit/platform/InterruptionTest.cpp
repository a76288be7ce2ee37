// SIGINT and SIGTERM while a command may be interrupted: recorded, the waits
// of that thread left with EInterrupted, the signal dispositions put back,
// and the program ended by the signal afterwards.
#include "platform/Interruption.h"

#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

namespace platform {
namespace {

class InterruptionTest : public ::testing::Test {
protected:
    void TearDown() override { resetInterruptionForTesting(); }

    static void (*disposition(int signal))(int)
    {
        struct sigaction current {};
        ::sigaction(signal, nullptr, &current);
        return current.sa_handler;
    }
};

extern "C" void ownHandler(int) {}

TEST_F(InterruptionTest, ASignalInAScopeEndsOnlyThatThreadsWaits)
{
    const InterruptScope scope;
    ASSERT_EQ(std::raise(SIGINT), 0) << "recorded, not the end of the process";
    EXPECT_EQ(interruptSignal(), SIGINT);
    // An hour's wait is left at once.
    EXPECT_THROW(clock().sleepFor(std::chrono::hours(1)), EInterrupted);
    {
        const InterruptDeferral undoing;
        EXPECT_NO_THROW(throwIfInterrupted());
        EXPECT_FALSE(sleepUnlessInterrupted(std::chrono::milliseconds(1)));
    }
    bool otherThreadThrew = false;
    std::thread other([&otherThreadThrew] {
        try {
            clock().sleepFor(std::chrono::milliseconds(1));
        } catch (const EInterrupted&) {
            otherThreadThrew = true;
        }
    });
    other.join();
    EXPECT_FALSE(otherThreadThrew) << "a thread without a scope keeps its waits";
    EXPECT_EQ(disposition(SIGINT), SIG_DFL) << "a second signal ends the program at once";
}

TEST_F(InterruptionTest, TheLastScopeToClosePutsTheDispositionsBack)
{
    std::signal(SIGTERM, ownHandler);
    std::signal(SIGINT, SIG_IGN);
    {
        const InterruptScope outer;
        {
            const InterruptScope inner;
        }
        EXPECT_NE(disposition(SIGTERM), ownHandler) << "still watched by the outer scope";
        EXPECT_EQ(disposition(SIGINT), SIG_IGN) << "an ignored signal stays ignored";
    }
    EXPECT_EQ(disposition(SIGTERM), ownHandler);
    EXPECT_EQ(disposition(SIGINT), SIG_IGN);
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
}

TEST_F(InterruptionTest, TheProgramEndsByTheSignalThatInterruptedIt)
{
    endIfInterrupted();  // nothing came: returns
    EXPECT_EXIT(
        {
            {
                const InterruptScope scope;
                std::raise(SIGTERM);
            }
            endIfInterrupted();
        },
        ::testing::KilledBySignal(SIGTERM), "");
}

}  // namespace
}  // namespace platform
