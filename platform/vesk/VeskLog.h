// The library's log lines, handed to the callback registered with vesk_setlogger.
#pragma once

#include <cstdint>
#include <string>

namespace platform::vesk {

constexpr std::uint8_t kLogError = 1;
constexpr std::uint8_t kLogInfo = 2;

// Sends `text` and a line end to the registered callback; dropped when none is registered.
void log(std::uint8_t level, const std::string& text);

}  // namespace platform::vesk
