// Secret console input (passwords) and the local host name.
#pragma once

#include <string>

namespace vantrel {

// Prompts on standard output and reads a line from the terminal without echo
// (one "*" per character; backspace erases). At end of input, or at the
// terminal's Ctrl-D or Ctrl-C, the text read so far is returned and `ended`
// (when given) is set. The caller wipes the text.
std::string readMaskedInput(const std::string& prompt, bool* ended = nullptr);

// The local host name, or "" when the system cannot give it.
std::string localHostName();

}  // namespace vantrel
