// The two waits of a USB redirection session on its access point: for the
// state in which the console may connect (Enabled but Offline), and, during
// an installation from the redirected device, for the installed system to
// show the access point Disabled again. Both report on the USB redirection
// log streams.
#pragma once

#include "cim/core/CIMEnumerationCursor.h"
#include "cim/services/USBRedirection.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>

namespace pelk {

// The pauses and limits; tests shorten them.
struct USBRedirectionWaitTiming {
    int rounds = 100;
    std::chrono::milliseconds roundPause{1000};
    int disabledAllowance = 300;
    std::chrono::seconds overallDeadline{7200};
    std::int64_t attemptPauseMs = 10000;
};

// Sleeps up to `milliseconds` in steps of 100 ms; true as soon as `stop` is set.
bool sleepUnlessStopped(std::int64_t milliseconds, const std::atomic<bool>& stop);

// A cursor on the access point at `instanceIndex`; `found` false when there is none.
CIMEnumerationCursor seekUSBRedirectionSAP(IClient* client, std::int32_t instanceIndex, bool& found, bool verbose);

// Polls until the access point reports 6 (Enabled but Offline); false after the
// rounds. A read that fails is read again at the next round; when the last
// round's read failed, its error is raised instead of the time-out.
bool waitForSAPState(IClient* client, std::int32_t instanceIndex, bool verbose,
                     const USBRedirectionWaitTiming& timing = {});

// Polls until the access point can be enumerated again and is Disabled; the
// holder keeps the outcome and the deadline, and its enumerationDone stops
// the wait. `done` is told true on success and false at the deadline.
bool waitToEnumerate(USBRedirectionSAPHolderPtr& holder, IClient* client, std::int32_t instanceIndex, bool verbose,
                     std::function<void(bool)> done, const USBRedirectionWaitTiming& timing = {});

}  // namespace pelk
