/*
 * Hands out the process-wide clock: the installed replacement, or the static steady clock while
 * the pointer is null.
 */
#include "platform/Clock.h"

#include "platform/Interruption.h"

#include <atomic>
#include <thread>

namespace platform {

namespace {

class SteadyClock : public Clock {
public:
    TimePoint now() override { return std::chrono::steady_clock::now(); }
    void sleepFor(Duration duration) override
    {
        // A command that may be interrupted leaves its waits at once.
        if (sleepUnlessInterrupted(duration)) {
            throwIfInterrupted();
        }
    }
};

SteadyClock steadyClock;
std::atomic<Clock*> installed{nullptr};

}  // namespace

Clock& clock() {
    // Loaded once, so that the pointer tested is the one dereferenced even if another thread
    // changes it in between.
    Clock* replacement = installed.load();
    return replacement != nullptr ? *replacement : steadyClock;
}

void setClockForTesting(Clock* replacement) { installed.store(replacement); }

// With a divisor of 1000, a two-second wait lasts two milliseconds.
void ScaledClock::sleepFor(Duration duration) { std::this_thread::sleep_for(duration / divisor_); }

}  // namespace platform
