// Where the alert blocks go: straight to their stream under one lock, or,
// on a thread that holds a batch (a session loop's), kept until that loop has
// no more ready work and then written together: one write and one lock for
// many events in place of one each. Blocks stay whole, each written once, in
// the order they were made.
#pragma once

#include <functional>
#include <ostream>
#include <string_view>

namespace vantrel::events {

// Writes `block`, a whole alert block, to `out` now or into the calling
// thread's batch.
void writeAlertBlock(std::ostream& out, std::string_view block);

// Writes what the calling thread's batch holds, then runs the steps that
// waited for it; nothing without one. Called before other output that must not
// overtake the held blocks.
void flushHeldAlerts();

// Runs `step` once the blocks the calling thread holds are written: at once
// when it holds none. A sender forgets an event once it is acknowledged, so
// the acknowledgement waits for the event's block; a listener ended right
// after it has lost nothing it acknowledged. `step` must not throw.
void afterHeldAlerts(std::function<void()> step);

// The calling thread's batch while this lives; what it holds is written when
// flushed, when it grows past a bound, and at the end.
class AlertOutputBatch {
public:
    AlertOutputBatch();
    ~AlertOutputBatch();
    AlertOutputBatch(const AlertOutputBatch&) = delete;
    AlertOutputBatch& operator=(const AlertOutputBatch&) = delete;

    void flush() { flushHeldAlerts(); }

private:
    // A batch inside another one on the same thread leaves the outer one be.
    bool outermost_;
};

}  // namespace vantrel::events
