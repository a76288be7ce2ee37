// The memory error value-map tables.
#include "cim/hardware/MemoryValueMaps.h"

#include "cim/core/CodeRanges.h"

namespace pelk {

// Names memory error codes through lookupCode, from rows that give first code, last code and text.
// None of the three tables has a row for reserved ranges, so codes above the last row have no
// text.
std::string errorInfoText(std::uint16_t code)
{
    return lookupCode({{1, 1, "Other"},
                       {2, 2, "Unknown"},
                       {3, 3, "OK"},
                       {4, 4, "Bad Read"},
                       {5, 5, "Parity Error"},
                       {6, 6, "Single-Bit Error"},
                       {7, 7, "Double-Bit Error"},
                       {8, 8, "Multi-Bit Error"},
                       {9, 9, "Nibble Error"},
                       {10, 10, "Checksum Error"},
                       {11, 11, "CRC Error"},
                       {12, 14, "Undefined"}},
                      code);
}

// Codes start at 1: 0 and 6 up match no row.
std::string errorAccessText(std::uint16_t code)
{
    return lookupCode({{1, 1, "Other"}, {2, 2, "Unknown"}, {3, 3, "Read"}, {4, 4, "Write"}, {5, 5, "Partial Write"}},
                      code);
}

// "Unknown" is 0 here, while the other two tables have it at 2.
std::string errorDataOrderText(std::uint16_t code)
{
    return lookupCode({{0, 0, "Unknown"}, {1, 1, "Least Significant Byte First"}, {2, 2, "Most Significant Byte First"}},
                      code);
}

}  // namespace pelk
