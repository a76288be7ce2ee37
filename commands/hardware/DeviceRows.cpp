/*
 * Writes label and value rows to standard output, dropping "N/A" values unless verbose is set.
 */
#include "commands/hardware/DeviceRows.h"

#include <iostream>

namespace vantrel {

void printDeviceRows(const std::vector<LabelValue>& rows, int width, bool verbose)
{
    for (const auto& [label, value] : rows) {
        if (!verbose && value == "N/A") {
            continue;
        }
        std::cout << std::left;
        // A stream width lasts for one output only, so it is set again for each label.
        std::cout.width(width);
        std::cout << label << ": " << value << std::endl;
    }
}

}  // namespace vantrel
