/*
 * Runs a callback once after a wait unless stopped first, on a thread the constructor starts. The
 * callback and stop may meet at the deadline; stop then joins, and so waits for a callback already
 * running.
 */
#include "viewer/app/DisplayAnswerWatch.h"

#include <condition_variable>
#include <mutex>
#include <utility>

#include "viewer/app/OneLineText.h"

namespace lumikon {

namespace {

// The wait is said in the seconds the limit is given in.
QString lateReason(const QString& display, std::chrono::milliseconds wait) {
    // The cast drops fractions: 9500 ms is told as 9 seconds.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(wait).count();
    return QStringLiteral("the display server did not answer within %1 seconds (%2)")
        .arg(seconds)
        .arg(oneLineText(display));
}

}  // namespace

DisplayAnswerWatch::DisplayAnswerWatch(const QString& display, Late late, std::chrono::milliseconds wait)
    : wait_(wait),
      reason_(lateReason(display, wait)),
      late_(std::move(late)),
      watcher_([this](const std::stop_token& stop) { watch(stop); }) {}

DisplayAnswerWatch::~DisplayAnswerWatch() { stop(); }

void DisplayAnswerWatch::stop() {
    watcher_.request_stop();
    // After the first join the thread is no longer joinable, so the destructor may follow an
    // earlier stop.
    if (watcher_.joinable()) watcher_.join();
}

void DisplayAnswerWatch::watch(const std::stop_token& stop) {
    std::mutex waitLock;
    std::unique_lock<std::mutex> waiting(waitLock);
    // The predicate is always false, so a spurious wake-up does not shorten the wait; only the
    // stop request or the timeout ends it.
    std::condition_variable_any().wait_for(waiting, stop, wait_, [] { return false; });
    if (stop.stop_requested()) return;
    late_(reason_);
}

}  // namespace lumikon
