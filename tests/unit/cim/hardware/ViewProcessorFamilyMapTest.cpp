// The view's processor family map against rows of the DMTF
// CIM_PhysicalComputerSystemView.ProcessorFamily value map: both ends, the
// codes around the gaps, the schema's own spellings, and codes it does not
// list, 0 among them, which are empty.
#include "cim/hardware/ViewProcessorFamilyMap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace pelk {
namespace {

TEST(ViewProcessorFamilyMapTest, RowsOfTheSchema)
{
    struct Row {
        std::uint16_t code;
        const char* text;
    };
    const Row rows[] = {
        {.code = 0, .text = ""},
        {.code = 1, .text = "Other"},
        {.code = 3, .text = "8086"},
        {.code = 21, .text = "Intel(R) Pentium(R) 4 HT processor"},
        {.code = 22, .text = ""},
        {.code = 24, .text = "K5 Family"},
        {.code = 48, .text = "Alpha Family"},
        {.code = 88, .text = "UltraSPARC IIIi"},
        {.code = 89, .text = ""},
        {.code = 128, .text = "Weitek"},
        {.code = 129, .text = ""},
        {.code = 130, .text = "Itanium(TM) Processor"},
        {.code = 190, .text = "K7"},
        {.code = 198, .text = "Intel(R) Core(TM) i7 processor"},
        {.code = 204, .text = "z/Architectur base"},
        {.code = 210, .text = "VIA C7(TM)-M Processor Family"},
        {.code = 239, .text = "AMD Sempron(TM) M Processor Family"},
        {.code = 254, .text = "Reserved (SMBIOS Extension)"},
        {.code = 255, .text = "Reserved (Un-initialized Flash Content - Lo)"},
        {.code = 256, .text = ""},
        {.code = 260, .text = "SH-3"},
        {.code = 280, .text = "ARM"},
        {.code = 350, .text = "DSP"},
        {.code = 500, .text = "Video Processor"},
        {.code = 501, .text = ""},
        {.code = 65533, .text = ""},
        {.code = 65534, .text = "Reserved (For Future Special Purpose Assignment)"},
        {.code = 65535, .text = "Reserved (Un-initialized Flash Content - Hi)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(viewProcessorFamilyText(row.code), row.text);
    }
}

}  // namespace
}  // namespace pelk
