/*
 * Measures waits by counting ticks: add() stamps an entry with the tick at which it is due, and
 * one thread sleeps, advances the count and hands out due ids. The mutex guards the entries, the
 * count and both flags.
 */
#include "events/WakeQueue.h"

#include <vector>

namespace vantrel {

namespace {

std::uint64_t wholeTicks(WakeQueue::Duration wait, WakeQueue::Duration tick) {
    // Rounds up: 25 ms in ticks of 10 ms gives 3. A zero wait returns before a zero tick could
    // divide.
    if (wait <= WakeQueue::Duration::zero()) return 0;
    return static_cast<std::uint64_t>((wait + tick - WakeQueue::Duration(1)) / tick);
}

}  // namespace

WakeQueue::WakeQueue(Duration wait, Duration tick, Wake wake)
    : tick_(tick > Duration::zero() ? tick : wait),
      ticksPerWait_(wholeTicks(wait, tick_)),
      wake_(std::move(wake)),
      thread_([this] { run(); }) {}

WakeQueue::~WakeQueue() { stop(); }

void WakeQueue::add(std::uint64_t id) {
    {
        std::lock_guard lock(mutex_);
        // While a tick is under way it counts as passed only in part, so an
        // entry added now starts with the next one.
        waiting_.push_back({ticks_ + ticksPerWait_ + (idle_ ? 0 : 1), id});
    }
    changed_.notify_one();
}

// Not to be called from the wake callback, since the thread would then join itself.
void WakeQueue::stop() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        waiting_.clear();
    }
    changed_.notify_one();
    if (thread_.joinable()) thread_.join();
}

void WakeQueue::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        idle_ = true;
        changed_.wait(lock, [&] { return stop_ || !waiting_.empty(); });
        if (stop_) return;
        idle_ = false;
        lock.unlock();
        platform::clock().sleepFor(tick_);
        lock.lock();
        ++ticks_;
        std::vector<std::uint64_t> due;
        while (!waiting_.empty() && waiting_.front().due <= ticks_) {
            due.push_back(waiting_.front().id);
            waiting_.pop_front();
        }
        // Unlocked, so that a callback may call add().
        lock.unlock();
        for (std::uint64_t id : due) wake_(id);
        lock.lock();
    }
}

}  // namespace vantrel
