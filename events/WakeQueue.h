// Where the addresses of a range scan wait for their next try, instead of in
// a worker thread: one thread moves the clock (platform::clock()) in ticks
// while anything waits and hands each entry back once its wait has passed.
// Sleeping in ticks, rather than reading the time, keeps the scaled test
// clock's waits scaled. A wait never ends early and at most one tick late.
#pragma once

#include "platform/Clock.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace vantrel {

class WakeQueue {
public:
    using Duration = platform::Clock::Duration;
    // Called on the queue's thread, without the queue's lock, once per entry
    // in the order the entries were added.
    using Wake = std::function<void(std::uint64_t id)>;

    // Every entry waits `wait` (rounded up to whole ticks; a tick of zero is
    // the wait itself). Starts the thread; throws std::system_error when it
    // cannot.
    WakeQueue(Duration wait, Duration tick, Wake wake);
    // stop().
    ~WakeQueue();
    WakeQueue(const WakeQueue&) = delete;
    WakeQueue& operator=(const WakeQueue&) = delete;

    // `id` wakes once its wait has passed. Any thread.
    void add(std::uint64_t id);

    // Drops what still waits and returns once the thread has ended (after
    // the tick in progress). Idempotent.
    void stop();

private:
    struct Entry {
        std::uint64_t due;
        std::uint64_t id;
    };

    void run();

    const Duration tick_;
    const std::uint64_t ticksPerWait_;
    const Wake wake_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // Due ticks never decrease along the queue: every wait is the same.
    std::deque<Entry> waiting_;
    std::uint64_t ticks_ = 0;
    bool idle_ = true;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace vantrel
