// Control characters in a text from outside this program (a managed system,
// a portal, a server, a caller's argument): the one definition that the
// command-line rule (OutsideArgument.h) refuses by, and the one escaping
// through which every such text is written to a log or a terminal. A log
// holds one record a line, and a value with a line end in it would add a
// line that looks like the program's own; a terminal would obey its escape
// sequences (move the cursor, retitle the window, clear the screen).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The bytes of the control character that begins at `at` in `text`: 1 for
// a C0 control (U+0000 to U+001F) or DEL, 2 for a C1 control (U+0080 to
// U+009F) written in UTF-8; 0 when none begins there (or `at` is past the end).
std::size_t controlCharacterLength(std::string_view text, std::size_t at);

// `text` with every control character written as "\xNN": the byte of a C0
// control or DEL ("a\nb" becomes "a\x0ab"), the code point of a C1 control
// (U+0085 becomes "\x85"). Every other byte, a backslash included, stays as
// it is, so a text without control characters is shown unchanged.
std::string escapeControlCharacters(std::string_view text);
// The same appended to `out`.
void appendEscapedControlCharacters(std::string& out, std::string_view text);

}  // namespace platform
