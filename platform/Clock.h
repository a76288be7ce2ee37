// The one clock through which every wait of the program goes (wake-up retries,
// job polls, boot waits, reconnect delays), so tests can replace it and run
// those waits in no time.
#pragma once

#include <chrono>

namespace platform {

class Clock {
public:
    using Duration = std::chrono::steady_clock::duration;
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~Clock() = default;
    virtual TimePoint now() = 0;
    virtual void sleepFor(Duration duration) = 0;
};

// The clock in use: the real steady clock unless a test installed another.
// The real clock's sleepFor throws platform::EInterrupted on a thread that
// may be interrupted once SIGINT or SIGTERM arrived (platform/Interruption.h).
Clock& clock();

// Installs `replacement` (not owned; null restores the real clock) for the
// whole process. Tests only.
void setClockForTesting(Clock* replacement);

// A clock whose time moves only when someone sleeps on it.
class FakeClock : public Clock {
public:
    TimePoint now() override { return now_; }
    void sleepFor(Duration duration) override {
        now_ += duration;
        slept_ += duration;
    }
    Duration totalSlept() const { return slept_; }

private:
    TimePoint now_{};
    Duration slept_{};
};

// A real clock whose sleeps last 1/divisor of what is asked: waits keep their
// order and overlap across threads (unlike FakeClock, which one thread moves),
// in milliseconds instead of seconds. Safe to share between threads.
class ScaledClock : public Clock {
public:
    explicit ScaledClock(int divisor) : divisor_(divisor > 0 ? divisor : 1) {}
    TimePoint now() override { return std::chrono::steady_clock::now(); }
    void sleepFor(Duration duration) override;

private:
    int divisor_;
};

}  // namespace platform
