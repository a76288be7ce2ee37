#include "events/AlertOutputBatch.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace vantrel::events {
namespace {

// Held beyond this, the blocks go out before the loop is idle: the memory of
// a loop that is never idle stays bounded, and so does the wait of its blocks.
constexpr std::size_t kHeldAlertBytes = 64 * 1024;

// Several threads print at once; one block stays together.
std::mutex& alertOutputMutex() {
    static std::mutex mutex;
    return mutex;
}

struct HeldAlerts {
    bool open = false;
    std::ostream* out = nullptr;
    std::string text;
    std::vector<std::function<void()>> waiting;
};

HeldAlerts& heldAlerts() {
    thread_local HeldAlerts held;
    return held;
}

void writeNow(std::ostream& out, std::string_view text) {
    std::lock_guard<std::mutex> lock(alertOutputMutex());
    out << text << std::flush;
}

}  // namespace

void writeAlertBlock(std::ostream& out, std::string_view block) {
    HeldAlerts& held = heldAlerts();
    if (!held.open) {
        writeNow(out, block);
        return;
    }
    if (held.out != &out) flushHeldAlerts();
    held.out = &out;
    held.text += block;
    if (held.text.size() >= kHeldAlertBytes) flushHeldAlerts();
}

void flushHeldAlerts() {
    HeldAlerts& held = heldAlerts();
    if (!held.text.empty()) {
        writeNow(*held.out, held.text);
        held.text.clear();
    }
    std::vector<std::function<void()>> waiting = std::exchange(held.waiting, {});
    for (std::function<void()>& step : waiting) step();
}

void afterHeldAlerts(std::function<void()> step) {
    HeldAlerts& held = heldAlerts();
    if (held.text.empty()) {
        step();
        return;
    }
    held.waiting.push_back(std::move(step));
}

AlertOutputBatch::AlertOutputBatch() : outermost_(!heldAlerts().open) { heldAlerts().open = true; }

AlertOutputBatch::~AlertOutputBatch() {
    if (!outermost_) return;
    flushHeldAlerts();
    heldAlerts().open = false;
}

}  // namespace vantrel::events
