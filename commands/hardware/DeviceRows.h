// The text rows of the fan and power-supply blocks: unlike the common rows
// they keep a value the system reported as empty, so a device with an
// unnamed state shows the row with nothing after the colon.
#pragma once

#include "commands/TextOutput.h"

#include <vector>

namespace vantrel {

// One line per row: the label left-justified to `width`, ": " and the value
// as it is. Rows whose value is "N/A" are left out unless `verbose`.
void printDeviceRows(const std::vector<LabelValue>& rows, int width, bool verbose);

}  // namespace vantrel
