// One property per line in text output, leaving out values that carry no
// information (the column and list forms are in system/TextOutput.h).
#pragma once

#include <string>

namespace vantrel {

// Prints the label padded to `width`, ": " and the trimmed value, unless the
// value is empty or "unknown" (any case); `force` prints it always.
void printField(const std::string& label, int width, std::string value, bool force);

}  // namespace vantrel
