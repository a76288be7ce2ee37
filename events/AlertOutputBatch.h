// Where the alert blocks go: straight to their stream under one lock, or,
// on a thread that holds a batch (a session loop's), kept until that loop has
// no more ready work and then written together: one write and one lock for
// many events in place of one each. Blocks stay whole, each written once, in
// the order they were made.
#pragma once

#include <ostream>
#include <string_view>

namespace vantrel::events {

// Writes `block`, a whole alert block, to `out` now or into the calling
// thread's batch.
void writeAlertBlock(std::ostream& out, std::string_view block);

// Writes what the calling thread's batch holds; nothing without one. Called
// before other output that must not overtake the held blocks.
void flushHeldAlerts();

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
