// Text that arrived from the network, made safe to write to a terminal: a
// managed system's alert must not be able to move the cursor, retitle the
// window or clear the screen of the person reading it.
#pragma once

#include <string>
#include <string_view>

namespace vantrel::events {

// Control characters (C0, DEL, and the C1 range in its UTF-8 form) become
// "\xNN" (the byte, or the code point for C1); everything else is kept.
std::string escapeControlCharacters(std::string_view text);
// The same appended to `out`.
void appendEscapedControlCharacters(std::string& out, std::string_view text);

}  // namespace vantrel::events
