// Where the relay library's log lines go: the console's error or output
// stream, when the command (or, off the command threads, -v) asks for them;
// never the output stream of a run that answers in JSON.
#pragma once

#include <cstdint>

namespace vantrel {

void veskLogBridge(std::uint8_t level, const char* text);

// Whether the run that starts the relay answers in JSON: the relay's own
// thread has no command of its own to ask.
void setVeskLogForJson(bool json);

}  // namespace vantrel
