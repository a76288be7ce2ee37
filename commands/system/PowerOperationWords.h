// The words of a scheduled power operation ("off", "cycleoffsoft", ...) and
// the value the power scheduler takes for each.
#pragma once

#include <string>

namespace vantrel {

// The table's value of the word (exact letter case), else the word's leading
// decimal number; -1 for a word without one or beyond int.
int powerOperationCode(const std::string& word);
// The code as decimal text; the word unchanged when the code is negative,
// so that the firmware judges a word it may know better.
std::string powerOperationText(const std::string& word);

}  // namespace vantrel
