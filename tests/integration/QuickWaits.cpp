// Linked into vantrel-quick-waits, the vantrel of the tests that run a start
// at every one of its exchanges (CMakeLists.txt here): every wait of the
// program (job polls, boot waits, pauses between reads) lasts a twentieth of
// its time, and the clock that measures its limits runs twenty times as
// fast, so a wait ends after as many reads as in vantrel. Everything else is
// vantrel's: a signal still ends a wait at once.
#include "platform/Clock.h"
#include "platform/Interruption.h"

namespace {

constexpr int kFaster = 20;

class QuickClock : public platform::Clock {
public:
    TimePoint now() override { return origin_ + (std::chrono::steady_clock::now() - origin_) * kFaster; }
    void sleepFor(Duration duration) override
    {
        if (platform::sleepUnlessInterrupted(duration / kFaster)) {
            platform::throwIfInterrupted();
        }
    }

private:
    TimePoint origin_ = std::chrono::steady_clock::now();
};

QuickClock quickClock;

// Installed before main: the first wait already goes through it.
[[maybe_unused]] const bool installed = [] {
    platform::setClockForTesting(&quickClock);
    return true;
}();

}  // namespace
