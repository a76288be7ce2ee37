// The one-line text of a program's arguments that the launchers show as
// "Command: " before a start. It is for display and logs only: programs are
// started from the word list, never from this text.
#pragma once

#include <string>
#include <vector>

namespace vantrel {

// Each word followed by one blank; a word holding a blank is quoted, with its
// double quotes and backslashes escaped. An empty list gives the empty text.
std::string joinCommandLine(const std::vector<std::string>& words);

// Appends the pieces, concatenated, as one word; gives the list back.
std::vector<std::string>& appendConcatenatedArgument(std::vector<std::string>& words,
                                                     const std::vector<std::string>& pieces);

}  // namespace vantrel
