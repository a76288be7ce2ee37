// The software value maps: named codes, reserved ranges and their differing
// last words, and the empty text outside every table.
#include "cim/services/SoftwareValueMaps.h"

#include <gtest/gtest.h>

#include <functional>

namespace pelk {
namespace {

// Runs the software value maps over a table of codes and compares each text. A row holds a label
// for failure messages, the map, the code and the expected text. Most maps take 16-bit codes, so
// narrow gives them the 32-bit signature the table stores. A last check maps a whole list of codes
// at once.
struct SoftwareMapCase {
    const char* name;
    std::function<std::string(std::uint32_t)> map;
    std::uint32_t code;
    const char* text;
};

// The cast keeps the low 16 bits, so 70000 would arrive as 4464. Codes above 65535 therefore
// belong only in rows whose map is stored without this wrapper, as the install result rows do.
std::function<std::string(std::uint32_t)> narrow(std::string (*map)(std::uint16_t))
{
    return [map](std::uint32_t code) { return map(static_cast<std::uint16_t>(code)); };
}

TEST(SoftwareValueMapsTest, CodesAndRanges)
{
    // Many rows sit on either side of an edge: 4107 is the last named install result tried and
    // 4108 is already reserved, and resource type 11 is named while 12 is reserved.
    const SoftwareMapCase cases[] = {
        {"classification", narrow(classificationText), 10, "Firmware"},
        {"classification", narrow(classificationText), 14, "DMTF Reserved"},
        {"classification", narrow(classificationText), 40000, "Vendor Reserved"},
        {"install method", narrow(installMethodText), 5, "Install from URI"},
        {"install method", narrow(installMethodText), 6, ""},
        {"resource type", narrow(extendedResourceTypeText), 11, "HP Smart Component"},
        {"resource type", narrow(extendedResourceTypeText), 12, "DMTF Reserved"},
        {"resource type", narrow(extendedResourceTypeText), 32768, "Vendor Reserved"},
        {"install option", narrow(installOptionText), 1, ""},
        {"install option", narrow(installOptionText), 4, "Install"},
        {"install option", narrow(installOptionText), 20, "DMTF Reserved"},
        {"install option", narrow(installOptionText), 32768, "Vendor Specific"},
        {"URI scheme", narrow(uriSchemeText), 1, ""},
        {"URI scheme", narrow(uriSchemeText), 8, "tftp"},
        {"URI scheme", narrow(uriSchemeText), 9, "DMTF Reserved"},
        {"URI scheme", narrow(uriSchemeText), 40000, "Vendor Specific"},
        {"install result", installFromURIResultText, 4096, "Method Parameters Checked - Job Started"},
        {"install result", installFromURIResultText, 4107, "URI not accessible"},
        {"install result", installFromURIResultText, 4108, "Method Reserved"},
        {"install result", installFromURIResultText, 70000, ""},
        {"job state", narrow(concreteJobStateText), 1, ""},
        {"job state", narrow(concreteJobStateText), 4, "Running"},
        {"job state", narrow(concreteJobStateText), 10, "Exception"},
        {"job state", narrow(concreteJobStateText), 32768, "Vendor Reserved"},
    };
    for (const SoftwareMapCase& row : cases) {
        // Without the trace a failure would not say which row of the loop it came from.
        SCOPED_TRACE(std::string(row.name) + " " + std::to_string(row.code));
        EXPECT_EQ(row.map(row.code), row.text);
    }
    // The list form keeps one text per code in input order, so the unnamed 0 leaves an empty text
    // in second place.
    EXPECT_EQ(installOptionTexts({4, 0, 20, 32768}),
              (std::vector<std::string>{"Install", "", "DMTF Reserved", "Vendor Specific"}));
}

}  // namespace
}  // namespace pelk
