#include "platform/vesk/VeskLog.h"

#include "platform/vesk/VeskApi.h"

#include <atomic>

namespace {
// Read by the relay thread while a command thread may register a new callback.
std::atomic<vesk_log_fn> logger{nullptr};
}  // namespace

void vesk_setlogger(vesk_log_fn callback) { logger.store(callback); }

namespace platform::vesk {

void log(std::uint8_t level, const std::string& text) {
    vesk_log_fn callback = logger.load();
    if (callback != nullptr) callback(level, (text + "\n").c_str());
}

}  // namespace platform::vesk
