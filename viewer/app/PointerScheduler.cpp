/*
 * Passes pointer messages to the write callback and thins out moves. submit decides between
 * sending and holding, send counts what went out and starts the timer, and the timer's slot opens
 * the next burst.
 */
#include "viewer/app/PointerScheduler.h"

namespace lumikon {

PointerScheduler::PointerScheduler(std::function<void(const QByteArray&)> write, QObject* parent)
    : QObject(parent), write_(std::move(write)) {
    timer_.setInterval(kQuietMs);
    connect(&timer_, &QTimer::timeout, this, &PointerScheduler::handleMouseEventSchedular);
}

void PointerScheduler::submit(quint8 buttonMask, const QByteArray& message) {
    if (!enabled_) {
        write_(message);
        lastMask_ = buttonMask;
        return;
    }
    if (buttonMask != lastMask_) {
        // The button message carries the newest position, so a held move
        // would only take the pointer back.
        heldMove_.reset();
        send(buttonMask, message);
        return;
    }
    // Only the newest move is kept, as each one replaces the last.
    if (count_ > kBurstLength) {
        heldMove_ = message;
        return;
    }
    send(buttonMask, message);
}

void PointerScheduler::send(quint8 buttonMask, const QByteArray& message) {
    write_(message);
    lastMask_ = buttonMask;
    ++count_;
    // Equality, not >=, so button changes sent later in the burst do not restart the wait.
    if (count_ == kBurstLength) timer_.start();
}

void PointerScheduler::handleMouseEventSchedular() {
    count_ = 0;
    timer_.stop();
    if (heldMove_) {
        const QByteArray move = *heldMove_;
        heldMove_.reset();
        // lastMask_ fits the held move, since a changed mask would have dropped it. This send
        // counts as the first of the new burst.
        send(lastMask_, move);
    }
}

}  // namespace lumikon
