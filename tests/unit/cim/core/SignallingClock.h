// A fake clock that brings SIGINT during the first pause and then behaves as
// the fake one: a wait in an interruptible scope is left with EInterrupted,
// as a real signal during a job wait leaves it.
#pragma once

#include "platform/Clock.h"
#include "platform/Interruption.h"

#include <csignal>

namespace pelk::testing {

class SignallingClock : public platform::FakeClock {
public:
    void sleepFor(Duration duration) override
    {
        platform::FakeClock::sleepFor(duration);
        if (!raised_) {
            raised_ = true;
            std::raise(SIGINT);
        }
        platform::throwIfInterrupted();
    }

private:
    bool raised_ = false;
};

}  // namespace pelk::testing
