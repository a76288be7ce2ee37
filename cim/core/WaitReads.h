// The reads a wait makes at its polls (a consent wait, a boot wait, an access
// point's state wait). A read changes nothing on the managed system, so a read
// that failed (a reply lost, cut, unreadable or timed out, or a fault) is read
// again at the next poll. Its failure goes to the wait itself, never to the
// command's log of failed reads: that log would hold back every later read of
// the command, and the wait would sleep to its limit without asking again. A
// wait whose last read failed ends with that read's reason, never with a
// time-out of the system.
#pragma once

#include "cim/core/SecondaryRead.h"

#include <exception>
#include <utility>

namespace pelk {

class WaitReads {
public:
    // Runs one poll's read; true when it succeeded. What the read raises is
    // kept as the last failure (and handed to `failed`, which reports it);
    // a read that succeeds forgets the failure before it. Runs on the wait's
    // thread; what is not a std::exception (an interruption) passes.
    template <class Read, class Failed>
    bool poll(Read&& read, Failed&& failed)
    {
        try {
            const RaisingReads raising;
            std::forward<Read>(read)();
            last_ = nullptr;
            return true;
        } catch (const std::exception& error) {
            last_ = std::current_exception();
            std::forward<Failed>(failed)(error);
            return false;
        }
    }

    bool lastFailed() const { return last_ != nullptr; }
    // The last read's failure, or null when it succeeded.
    std::exception_ptr lastFailure() const { return last_; }

    // At the wait's end without its answer: raises the last read's failure
    // when the last poll's read failed; nothing otherwise (the wait then
    // says it timed out).
    void raiseLastFailure() const
    {
        if (last_) {
            std::rethrow_exception(last_);
        }
    }

private:
    std::exception_ptr last_;
};

}  // namespace pelk
