// The USB redirection access point's state waits.
#include "cim/services/USBRedirectionWaits.h"

#include "cim/core/SecondaryRead.h"
#include "cim/core/WaitReads.h"
#include "cim/services/FolderRedirection.h"
#include "platform/Clock.h"
#include "platform/Interruption.h"
#include "wsman/ClientLogStreams.h"

#include <algorithm>
#include <thread>

namespace pelk {

namespace {

// Polls a USB redirection access point by enumerating afresh on each attempt, stepping to the
// wanted index and reading the state there. One wait counts rounds until state 6 and can give up
// early on repeated Disabled reads; the other runs against a deadline until state 3. The second
// keeps its outcome, deadline and stop flag as atomics in the holder, so another thread can end
// it, and a later call returns the stored outcome until the holder is reset.
constexpr std::uint16_t kUSBStateDisabled = 3;
constexpr std::uint16_t kUSBStateEnabledButOffline = 6;

std::int64_t steadyNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Wraps the access point in a temporary holder because the snapshot function takes one. A state
// that is absent becomes 0, which matches neither awaited state, so polling goes on.
std::uint16_t stateAtCursor(const CIMEnumerationCursor& cursor)
{
    USBRedirectionSAPHolder holder;
    holder.sap = std::make_unique<CIM_USBRedirectionSAP>(getUSBRedirectionSAP(cursor));
    return snapshotUSBRedirectionSAP(holder).EnabledState.value_or(0);
}

// The shared deadline of every wait on this holder since its last reset.
std::int64_t enumerationDeadlineOf(USBRedirectionSAPHolder& holder, const USBRedirectionWaitTiming& timing)
{
    std::int64_t deadline = holder.enumerationDeadline.load();
    if (deadline > 0) {
        return deadline;
    }
    const std::int64_t mine =
        steadyNowNs() + std::chrono::duration_cast<std::chrono::nanoseconds>(timing.overallDeadline).count();
    std::int64_t expected = 0;
    // When two threads arrive together, one exchange succeeds; the other fails and loads the
    // stored value into `expected`, so both return the same deadline.
    if (holder.enumerationDeadline.compare_exchange_strong(expected, mine)) {
        return mine;
    }
    return expected > 0 ? expected : 0;
}

}  // namespace

bool sleepUnlessStopped(std::int64_t milliseconds, const std::atomic<bool>& stop)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        // Read before the time test, so a stop is reported even when the time has also run out. A
        // sleep of 250 ms wakes at about 100, 200 and 250 ms, and a stop is noticed at the next of
        // these.
        const bool stopped = stop.load();
        if (now >= end || stopped) {
            return stopped;
        }
        std::this_thread::sleep_until(std::min(end, now + std::chrono::milliseconds(100)));
    }
}

CIMEnumerationCursor seekUSBRedirectionSAP(IClient* client, std::int32_t instanceIndex, bool& found, bool verbose)
{
    CIMEnumerationCursor cursor = CIM_USBRedirectionSAP::enumerate(client);
    // Set only after the enumeration has returned: if that throws, `found` keeps the caller's
    // value, which is why both waits initialise it to false.
    found = false;
    if (cursor.isEnd()) {
        if (verbose) {
            usbrInfoStream() << "USB Redirection enumeration failed" << std::endl;
        }
        return cursor;
    }
    try {
        // Index 2 advances twice; an index past the last instance runs to the end and is reported
        // as invalid below. A negative index does not advance and selects the first instance.
        for (std::int32_t n = 0; n < instanceIndex && !cursor.isEnd(); ++n) {
            cursor.next();
        }
    } catch (const std::exception& error) {
        // Only a walk the system cannot go on with ends as not found.
        rethrowUnlessAbsent(error);
        return cursor;
    }
    if (cursor.isEnd()) {
        if (verbose) {
            usbrInfoStream() << "USB Redirection instance invalid" << std::endl;
        }
        return cursor;
    }
    found = true;
    return cursor;
}

bool waitForSAPState(IClient* client, std::int32_t instanceIndex, bool verbose, const USBRedirectionWaitTiming& timing)
{
    // Counts Disabled reads over the whole wait, not in a row: other states do not restore it.
    // With an allowance of 2, the third Disabled read brings it to -1 and ends the wait.
    int allowance = timing.disabledAllowance;
    WaitReads reads;
    for (int round = 1; round <= timing.rounds; ++round) {
        // Fresh in each round, so a failed read cannot be judged by the state of an earlier one.
        bool found = false;
        std::uint16_t state = 0;
        const bool read = reads.poll(
            [&] {
                CIMEnumerationCursor cursor = seekUSBRedirectionSAP(client, instanceIndex, found, verbose);
                if (found) {
                    state = stateAtCursor(cursor);
                }
            },
            [verbose](const std::exception& error) {
                if (verbose) {
                    usbrErrorStream() << error.what() << std::endl;
                }
            });
        // Both are needed: `found` may already be true when reading the state throws.
        if (read && found) {
            if (verbose) {
                usbrInfoStream() << "SAP state = " << state << std::endl;
            }
            usbrProgressStream() << "." << std::flush;
            if (state == kUSBStateEnabledButOffline) {
                // After a signal no session follows: it is not said to be ready.
                platform::throwIfInterrupted();
                usbrProgressStream() << "done" << std::flush;
                usbrInfoStream() << std::endl;
                usbrInfoStream() << "Ready to connect to redirected USB ..." << std::endl;
                return true;
            }
            // The decrement stands before the verbose test so that short-circuiting cannot skip it
            // in quiet mode.
            if (state == kUSBStateDisabled && --allowance >= 0 && verbose) {
                usbrInfoStream() << "USB SAP state Disabled, allowed attempts remaining in this state: " << allowance
                                 << std::endl;
            }
            if (state == kUSBStateDisabled && allowance < 0) {
                usbrErrorStream() << "USB SAP state Disabled" << std::endl;
                return false;
            }
        }
        platform::clock().sleepFor(timing.roundPause);
    }
    reads.raiseLastFailure();
    usbrErrorStream() << "USB Redirection timed out" << std::endl;
    return false;
}

bool waitToEnumerate(USBRedirectionSAPHolderPtr& holder, IClient* client, std::int32_t instanceIndex, bool verbose,
                     std::function<void(bool)> done, const USBRedirectionWaitTiming& timing)
{
    if (!holder) {
        // Fills the caller's own pointer, so the outcome and deadline outlive this call.
        resetUSBREnumerationState(holder);
    }
    USBRedirectionSAPHolder& state = *holder;
    if (state.enumerationDone.load()) {
        return state.enumerationResult.load();
    }
    // A repeated call without a reset gets only the time that is left, not a new full period.
    const std::int64_t deadline = enumerationDeadlineOf(state, timing);
    while (!state.enumerationDone.load()) {
        try {
            bool found = false;
            CIMEnumerationCursor cursor = seekUSBRedirectionSAP(client, instanceIndex, found, verbose);
            if (!found || cursor.isEnd()) {
                if (verbose) {
                    usbrErrorStream() << "USB Redirection enumeration failed (waitToEnumerate); retrying..."
                                      << std::endl;
                }
            } else {
                const std::uint16_t enabled = stateAtCursor(cursor);
                if (verbose) {
                    usbrInfoStream() << "SAP state = " << enabled << std::endl;
                }
                // A second, complete listing must also succeed: one that yields nothing counts as
                // empty and the attempt is repeated.
                const bool listed = !CIM_USBRedirectionSAP::snapshotAll(client).value_or(
                                         std::vector<CIM_USBRedirectionSAPSnapshot>{}).empty();
                if (!state.manageable.load() && listed && enabled == kUSBStateDisabled) {
                    state.manageable = true;
                    if (done) {
                        done(true);
                    }
                    state.enumerationResult = true;
                    // Set after the result, because a thread that sees this flag goes on to read
                    // enumerationResult.
                    state.enumerationDone = true;
                    if (verbose) {
                        usbrInfoStream() << "USBR enumeration available (manageable)." << std::endl;
                    }
                    return true;
                }
            }
        } catch (const std::exception& error) {
            // A failed attempt does not end the wait; it is retried until the deadline, and the
            // error shows only in verbose mode.
            if (verbose) {
                usbrErrorStream() << error.what() << std::endl;
            }
        }
        // Tested after an attempt, so even a call that starts past the deadline tries once.
        if (!state.manageable.load() && steadyNowNs() >= deadline) {
            if (done) {
                done(false);
            }
            state.enumerationResult = false;
            state.enumerationDone = true;
            return false;
        }
        if (sleepUnlessStopped(timing.attemptPauseMs, state.enumerationDone)) {
            // A stop from outside returns the stored result, false after a reset, without calling
            // `done`.
            return state.enumerationResult.load();
        }
    }
    return state.enumerationResult.load();
}

}  // namespace pelk
