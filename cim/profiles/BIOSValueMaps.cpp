// The BIOS Management value maps.
#include "cim/profiles/BIOSValueMaps.h"

#include "cim/core/CodeRanges.h"

namespace pelk {

namespace {

// Turns BIOS codes into display texts, mostly through tables of inclusive ranges given to
// lookupCode. The 65535 boundary is shared, so the ranges on either side of it meet without a gap.
constexpr std::uint32_t kLastDMTFCode = 65535;
constexpr std::uint32_t kLastCode = 0xFFFFFFFFU;

}  // namespace

std::string stringTypeText(std::uint32_t code)
{
    // Code 1 lies in no range. 65535 is still "DMTF Reserved", 65536 is the first "Vendor
    // Reserved" code, and that range runs to the top of 32 bits.
    return lookupCode({{0, 0, "Unknown"},
                       {2, 2, "ASCII"},
                       {3, 3, "hex"},
                       {4, 4, "unicode"},
                       {5, 5, "regex"},
                       {6, kLastDMTFCode, "DMTF Reserved"},
                       {kLastDMTFCode + 1, kLastCode, "Vendor Reserved"}},
                      code);
}

std::string biosPasswordEncodingText(std::uint32_t code)
{
    return lookupCode({{2, 2, "ascii"},
                       {3, 3, "kbd"},
                       {4, 4, "pin"},
                       {5, 5, "Unicode"},
                       {6, kLastDMTFCode, "DMTF Reserved"},
                       {kLastDMTFCode + 1, kLastCode, "Vendor Reserved"}},
                      code);
}

std::string supportedPasswordEncodingText(std::uint32_t code)
{
    // Differs from the attribute's own map at one code: 5 reads "UTF16" here and "Unicode" there.
    return code == 5 ? "UTF16" : biosPasswordEncodingText(code);
}

std::string softwareElementStateText(std::uint16_t code)
{
    return lookupCode({{0, 0, "Deployable"}, {1, 1, "Installable"}, {2, 2, "Executable"}, {3, 3, "Running"}}, code);
}

std::string setBIOSAttributeReturnToString(std::uint32_t code)
{
    // Vendor codes begin at 32768 here, not at 65536 as in the maps above, and codes over 65535
    // lie in no range.
    return lookupCode({{0, 0, "Completed with No Error"},
                       {1, 1, "Not Supported"},
                       {2, 2, "Error"},
                       {3, 32767, "DMTF Reserved"},
                       {32768, kLastDMTFCode, "Vendor Reserved"}},
                      code);
}

}  // namespace pelk
