/*
 * Counts bytes in flight under one mutex, and wakes the waiting sender when the count falls or the
 * gate stops.
 */
#include "viewer/rfb/InputGate.h"

namespace lumikon {

bool InputGate::enter(std::size_t size) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Tests the count before `size` is added, so one piece may overshoot: with 1,048,575 pending,
    // 4096 more still enter.
    room_.wait(lock, [this] { return stopped_ || pending_ < kMaxPendingBytes; });
    if (stopped_) return false;
    pending_ += size;
    return true;
}

void InputGate::leave(std::size_t size) {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        pending_ -= size < pending_ ? size : pending_;
    }
    room_.notify_all();
}

void InputGate::stop() {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        stopped_ = true;
    }
    room_.notify_all();
}

std::size_t InputGate::pendingBytes() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return pending_;
}

}  // namespace lumikon
