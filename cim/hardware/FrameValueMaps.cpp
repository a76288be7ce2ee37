// The frame value-map tables.
#include "cim/hardware/FrameValueMaps.h"

#include "cim/core/CodeRanges.h"

namespace pelk {

namespace {

// The texts both chassis maps give for 3..22 and 24.
constexpr CodeRange kCommonChassisTypes[] = {
    {3, 3, "Desktop"},
    {4, 4, "Low Profile Desktop"},
    {5, 5, "Pizza Box"},
    {6, 6, "Mini Tower"},
    {7, 7, "Tower"},
    {8, 8, "Portable"},
    {9, 9, "LapTop"},
    {10, 10, "Notebook"},
    {11, 11, "Hand Held"},
    {12, 12, "Docking Station"},
    {13, 13, "All in One"},
    {14, 14, "Sub Notebook"},
    {15, 15, "Space-Saving"},
    {16, 16, "Lunch Box"},
    {17, 17, "Main System Chassis"},
    {18, 18, "Expansion Chassis"},
    {19, 19, "SubChassis"},
    {20, 20, "Bus Expansion Chassis"},
    {21, 21, "Peripheral Chassis"},
    {22, 22, "Storage Chassis"},
    {24, 24, "Sealed-Case PC"},
};

// Compares with the lower bound only, which is enough as long as each row of the table covers a
// single code. A row spanning several codes would match just its first.
std::string commonChassisType(std::uint16_t code)
{
    for (const CodeRange& row : kCommonChassisTypes) {
        if (code == row.from) {
            return row.text;
        }
    }
    // Reached for codes the table leaves out, such as 0, 23 or 26.
    return {};
}

}  // namespace

std::string chassisTypeText(std::uint16_t code)
{
    // Handles just the codes where this map differs from the package type map: 2 is "Unknown" here
    // but "SMBIOS Reserved" there, and 23 and 25 are named here but reserved there.
    switch (code) {
    case 1: return "Other";
    case 2: return "Unknown";
    case 23: return "Rack Mount Chassis";
    case 25: return "Multi-system Chassis";
    // Also takes 0 and the codes from 26 up, which come back empty, since this map has no reserved
    // ranges.
    default: return commonChassisType(code);
    }
}

std::string chassisPackageTypeText(std::uint16_t code)
{
    // 23 lies inside the span but has no row in the common table, which would give it an empty
    // text; leaving it out lets it reach its "SMBIOS Reserved" row below.
    if (code >= 3 && code <= 24 && code != 23) {
        return commonChassisType(code);
    }
    // Needs no rows for 3..22 and 24, as these have already returned. The rest of the 16-bit range
    // is covered without a gap: 36 is "Stick PC", 37 starts "DMTF Reserved" and 32768 "Vendor
    // Reserved".
    return lookupCode({{0, 0, "Unknown"},
                       {1, 1, "Other"},
                       {2, 2, "SMBIOS Reserved"},
                       {23, 23, "SMBIOS Reserved"},
                       {25, 25, "SMBIOS Reserved"},
                       {26, 26, "CompactPCI"},
                       {27, 27, "AdvancedTCA"},
                       {28, 28, "Blade Enclosure"},
                       {29, 29, "SMBIOS Reserved"},
                       {30, 30, "Tablet"},
                       {31, 31, "Convertible"},
                       {32, 32, "Detachable"},
                       {33, 33, "IoT Gateway"},
                       {34, 34, "Embedded PC"},
                       {35, 35, "Mini PC"},
                       {36, 36, "Stick PC"},
                       {37, 32767, "DMTF Reserved"},
                       {32768, 65535, "Vendor Reserved"}},
                      code);
}

std::string inputCurrentTypeText(std::uint16_t code)
{
    return lookupCode({{0, 0, "Unknown"}, {1, 1, "Other"}, {2, 2, "AC"}, {3, 3, "DC"}}, code);
}

std::string threeStateText(std::uint16_t code)
{
    // Not a boolean: false is 2, and 0 means the state is unknown. Codes from 3 up are empty.
    return lookupCode({{0, 0, "Unknown"}, {1, 1, "True"}, {2, 2, "False"}}, code);
}

std::string servicePhilosophyText(std::uint16_t code)
{
    return lookupCode({{0, 0, "Unknown"},
                       {1, 1, "Other"},
                       {2, 2, "Service From Top"},
                       {3, 3, "Service From Front"},
                       {4, 4, "Service From Back"},
                       {5, 5, "Service From Side"},
                       {6, 6, "Sliding Trays"},
                       {7, 7, "Removable Sides"},
                       {8, 8, "Moveable"}},
                      code);
}

std::string securityBreachText(std::uint16_t code)
{
    // "Unknown" is 2 in this table, not 0 as in the neighbouring ones; 0 has no row and gives the
    // empty text.
    return lookupCode({{1, 1, "Other"},
                       {2, 2, "Unknown"},
                       {3, 3, "No Breach"},
                       {4, 4, "Breach Attempted"},
                       {5, 5, "Breach Successful"}},
                      code);
}

std::string rackTypeText(std::uint16_t code)
{
    // Ends at 4 with no reserved range, so 5 and above give the empty text.
    return lookupCode({{0, 0, "Unknown"},
                       {1, 1, "Standard 19 Inch"},
                       {2, 2, "Telco"},
                       {3, 3, "Equipment Shelf"},
                       {4, 4, "Non-Standard"}},
                      code);
}

}  // namespace pelk
