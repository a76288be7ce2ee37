// Interruption of a command that changed the managed system (SIGINT, SIGTERM,
// and SIGHUP: a closed terminal): while an InterruptScope is open the signals
// no longer end the process at once; the handler only records the signal and
// wakes the waits, and the thread that opened the scope gets EInterrupted at
// its next wait, so its guards undo what it enabled on the way out. From the
// signal on, a write to a pipe whose reader is gone fails (SIGPIPE is
// ignored) rather than ending the undo. The program then ends by the same
// signal (endIfInterrupted). A second SIGINT or SIGTERM ends the process at
// once, once the secrets and programs of platform/EndingCleanup.h are
// removed and ended; a repeated hang-up does not end it.
#pragma once

#include <chrono>

namespace platform {

// Thrown on the thread of an open InterruptScope once a signal has arrived.
// Deliberately no std::exception: the handlers that turn errors of the managed
// system into messages must not swallow it.
struct EInterrupted {
    int signal;
};

// Installs the handlers for SIGINT, SIGTERM and SIGHUP (the first scope of the
// process) and makes the waits of this thread interruptible. The last scope
// to close puts the previous dispositions back. Scopes nest and may be open
// on several threads.
class InterruptScope {
public:
    InterruptScope();
    ~InterruptScope();
    InterruptScope(const InterruptScope&) = delete;
    InterruptScope& operator=(const InterruptScope&) = delete;
};

// Undo work that must finish: no EInterrupted on this thread while it lives.
class InterruptDeferral {
public:
    InterruptDeferral();
    ~InterruptDeferral();
    InterruptDeferral(const InterruptDeferral&) = delete;
    InterruptDeferral& operator=(const InterruptDeferral&) = delete;
};

// Whether an InterruptDeferral is open on this thread: undo work is running,
// the one kind of change request that may still go out after a signal.
bool interruptDeferredHere();

// The signal that arrived while a scope was open, or 0. It stays set.
int interruptSignal();

// Whether EInterrupted may be thrown on this thread now: a scope is open on
// it, no deferral is, and no exception is unwinding it.
bool interruptibleHere();

// Throws EInterrupted when a signal has arrived and this thread is interruptible.
void throwIfInterrupted();

// Sleeps `duration`; on an interruptible thread it returns early when a
// signal arrives (true), else false.
bool sleepUnlessInterrupted(std::chrono::steady_clock::duration duration);

// How a wait for a descriptor ended.
enum class WaitEnd { Ready, TimedOut, Interrupted };

// Blocks until `fd` is readable (or its other end closed) or `deadline` has
// passed; on an interruptible thread a signal that has arrived ends the wait
// too (Interrupted: the caller ends what it started, then throws). A
// negative `fd` waits for the deadline alone.
WaitEnd waitReadableUnlessInterrupted(int fd, std::chrono::steady_clock::time_point deadline);

// A descriptor that becomes readable once a signal has arrived while a scope
// was open (it stays readable), for a wait that polls descriptors of its own
// as well; -1 before the first scope or where none could be made (such a
// wait then looks at interruptSignal between its polls).
int interruptWakeDescriptor();

// After an interrupted command: flushes the standard streams and ends the
// process by the signal that interrupted it. Returns when there was none.
void endIfInterrupted();

// Forgets an interruption. Tests only.
void resetInterruptionForTesting();

}  // namespace platform
