// The debug-string channel: text goes to the file named by VANTREL_DEBUG_OUTPUT
// (standard error for "-") and is dropped when the variable is unset, as the
// Windows channel drops it with no debugger attached.
#pragma once

#include <string_view>

namespace platform {

// Writes `text` as it is; the caller serialises concurrent writers.
void outputDebugString(std::string_view text);

}  // namespace platform
