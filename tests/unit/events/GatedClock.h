// A test clock that stands still, and holds every sleeper, until the test
// opens it; from then on a sleep moves the time at once. It shows what a scan
// does while no time passes, and it is safe to share between threads (unlike
// platform::FakeClock).
#pragma once

#include "platform/Clock.h"

#include <condition_variable>
#include <mutex>

namespace vantrel::test {

class GatedClock : public platform::Clock {
public:
    TimePoint now() override {
        std::lock_guard lock(mutex_);
        return now_;
    }
    void sleepFor(Duration duration) override {
        std::unique_lock lock(mutex_);
        opened_.wait(lock, [&] { return open_; });
        now_ += duration;
    }
    void open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
    TimePoint now_{};
};

// Installs the clock for its lifetime; opens it on the way out, so that no
// sleeper is left waiting.
class GatedClockScope {
public:
    explicit GatedClockScope(GatedClock& clock) : clock_(clock) { platform::setClockForTesting(&clock_); }
    ~GatedClockScope() {
        clock_.open();
        platform::setClockForTesting(nullptr);
    }
    GatedClockScope(const GatedClockScope&) = delete;
    GatedClockScope& operator=(const GatedClockScope&) = delete;

private:
    GatedClock& clock_;
};

}  // namespace vantrel::test
