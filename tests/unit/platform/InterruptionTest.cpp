// SIGINT, SIGTERM and SIGHUP while a command may be interrupted: recorded, the
// waits of that thread left with EInterrupted, the signal dispositions put
// back, and the program ended by the signal afterwards.
#include "platform/Interruption.h"

#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <thread>

#include <unistd.h>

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

// Whether a write to a pipe whose reader has gone fails with EPIPE (rather
// than ending the process).
bool writeToGoneReaderFails()
{
    int ends[2] = {-1, -1};
    if (::pipe(ends) != 0) return false;
    ::close(ends[0]);
    const bool failed = ::write(ends[1], "x", 1) == -1 && errno == EPIPE;
    ::close(ends[1]);
    return failed;
}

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
}

TEST_F(InterruptionTest, EachSignalInterruptsAndOnlyTheUsersOwnEndsAtOnceTheSecondTime)
{
    struct Row {
        const char* name;
        int signal;
        bool secondEnds;
    };
    for (const Row& row : {Row{.name = "Ctrl+C", .signal = SIGINT, .secondEnds = true},
                           Row{.name = "kill", .signal = SIGTERM, .secondEnds = true},
                           // The shell passes its hang-up on and the kernel may send another.
                           Row{.name = "closed terminal", .signal = SIGHUP, .secondEnds = false}}) {
        SCOPED_TRACE(row.name);
        {
            const InterruptScope scope;
            ASSERT_EQ(std::raise(row.signal), 0);
            EXPECT_EQ(interruptSignal(), row.signal);
            EXPECT_THROW(throwIfInterrupted(), EInterrupted);
            if (row.secondEnds) {
                EXPECT_EXIT(
                    {
                        std::raise(row.signal);
                        std::_Exit(0);
                    },
                    ::testing::KilledBySignal(row.signal), "");
            } else {
                ASSERT_EQ(std::raise(row.signal), 0) << "a repeated hang-up is recorded, not the end";
                EXPECT_EQ(interruptSignal(), row.signal);
            }
        }
        EXPECT_EQ(disposition(row.signal), SIG_DFL);
        resetInterruptionForTesting();
    }
}

TEST_F(InterruptionTest, AfterASignalAWriteToAGoneReaderFailsInsteadOfEndingTheUndo)
{
    // The terminal or pipe that took our output may be gone with the
    // signal's cause; the undo writes its messages all the same.
    EXPECT_EXIT(
        {
            const InterruptScope scope;
            std::raise(SIGHUP);
            std::_Exit(writeToGoneReaderFails() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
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
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        EXPECT_EXIT(
            {
                {
                    const InterruptScope scope;
                    std::raise(signal);
                }
                endIfInterrupted();
            },
            ::testing::KilledBySignal(signal), "");
    }
}

}  // namespace
}  // namespace platform
