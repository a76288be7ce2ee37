// The debug-string channel: text goes to the file named by VANTREL_DEBUG_OUTPUT
// (standard error for "-") and is dropped when the variable is unset, as the
// Windows channel drops it with no debugger attached.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// True when written text goes somewhere: a writer that must prepare its text
// first asks here, so that nothing is prepared only to be dropped.
bool debugOutputEnabled();

// Writes `text` as one line of its own: a line end at its close is the
// line's end (one is added where there is none), and every other control
// character is escaped (ControlCharacter.h), so no writer, whatever text from
// outside it passes on, can start a line that looks like another record or
// send the reader's terminal an escape sequence. The caller serialises
// concurrent writers. The file is opened once for the run (RecordFiles.h);
// one that cannot be written to is said once on standard error, and its
// records are dropped.
void outputDebugString(std::string_view text);

// The line outputDebugString writes for `text`.
std::string debugOutputLine(std::string_view text);

}  // namespace platform
