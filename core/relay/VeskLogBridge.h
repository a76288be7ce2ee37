// Where the relay library's log lines go: the console's error or output
// stream, when the command (or, off the command threads, -v) asks for them.
#pragma once

#include <cstdint>

namespace vantrel {

void veskLogBridge(std::uint8_t level, const char* text);

}  // namespace vantrel
