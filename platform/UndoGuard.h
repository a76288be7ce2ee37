// Undoes a change on every way out of a scope (a failure, an exception, an
// interruption) unless the work it guards ended normally: a session start
// that enabled something on the managed system disables it again when it
// does not get as far as a session that ends by itself.
#pragma once

#include "platform/Interruption.h"

#include <functional>
#include <utility>

namespace platform {

class UndoGuard {
public:
    // An empty `undo` guards nothing.
    explicit UndoGuard(std::function<void()> undo) : undo_(std::move(undo)) {}
    ~UndoGuard() { runNow(); }
    UndoGuard(const UndoGuard&) = delete;
    UndoGuard& operator=(const UndoGuard&) = delete;

    // The work ended normally: nothing is undone.
    void dismiss() { undo_ = nullptr; }

    // Undoes now (at most once); an interruption waits until it is done, and
    // a failure of the undo is its own to report.
    void runNow() noexcept
    {
        std::function<void()> undo = std::move(undo_);
        undo_ = nullptr;
        if (!undo) {
            return;
        }
        InterruptDeferral deferral;
        try {
            undo();
        } catch (...) {
        }
    }

private:
    std::function<void()> undo_;
};

}  // namespace platform
