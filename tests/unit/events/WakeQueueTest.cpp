// The queue where waiting addresses sit: a wait never ends early, ends at
// most one tick late, and entries wake in the order they were added.
#include "events/WakeQueue.h"

#include "GatedClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace vantrel {
namespace {

using namespace std::chrono_literals;
using Duration = platform::Clock::Duration;

struct Woken {
    std::uint64_t id;
    Duration at;
};

TEST(WakeQueueTest, WaitsNeverEndEarlyNorMoreThanATickLate) {
    struct Row {
        const char* name;
        Duration wait;
        Duration tick;
        // An entry added when the queue is idle, then one added while its
        // thread is between ticks (from the first one's wake).
        Duration firstAt;
        Duration secondAt;
    };
    const Row rows[] = {
        {.name = "whole ticks", .wait = 30s, .tick = 1s, .firstAt = 30s, .secondAt = 61s},
        {.name = "a wait rounded up to the tick", .wait = 2500ms, .tick = 1s, .firstAt = 3s, .secondAt = 7s},
        {.name = "no tick: the wait itself", .wait = 30s, .tick = 0s, .firstAt = 30s, .secondAt = 90s},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        test::GatedClock clock;
        test::GatedClockScope installed(clock);
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<Woken> woken;
        const auto start = clock.now();
        WakeQueue* queue = nullptr;
        WakeQueue wakes(row.wait, row.tick, [&](std::uint64_t id) {
            if (id == 1) queue->add(2);
            std::lock_guard lock(mutex);
            woken.push_back({id, clock.now() - start});
            changed.notify_all();
        });
        queue = &wakes;
        wakes.add(1);
        clock.open();
        std::unique_lock lock(mutex);
        changed.wait_for(lock, 30s, [&] { return woken.size() == 2; });
        ASSERT_EQ(woken.size(), 2u);
        EXPECT_EQ(woken[0].id, 1u);
        EXPECT_EQ(woken[0].at, row.firstAt);
        EXPECT_EQ(woken[1].id, 2u);
        EXPECT_EQ(woken[1].at, row.secondAt);
    }
}

}  // namespace
}  // namespace vantrel
