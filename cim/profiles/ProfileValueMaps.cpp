// The registered-profile value-map tables.
#include "cim/profiles/ProfileValueMaps.h"

#include "cim/core/CodeRanges.h"
#include "cim/core/ValueMaps.h"

namespace pelk {

// Each single-code function gives lookupCode a table of {first, last, text} rows, where both ends
// belong to the range and a single code is written twice, as in {2, 2, "Profile"}.
std::string specificationTypeText(std::uint16_t code)
{
    return lookupCode({{2, 2, "Profile"}}, code);
}

// The last row reaches 65535, the highest 16-bit value, so only 0 has no text. Naming code 22
// would also mean starting that row at 23, or the two would overlap.
std::string registeredOrganizationToString(std::uint16_t code)
{
    return lookupCode({{1, 1, "Other"},
                       {2, 2, "DMTF"},
                       {3, 3, "CompTIA"},
                       {4, 4, "Consortium for Service Innovation"},
                       {5, 5, "FAST"},
                       {6, 6, "GGF"},
                       {7, 7, "INTAP"},
                       {8, 8, "itSMF"},
                       {9, 9, "NAC"},
                       {10, 10, "Northwest Energy Efficiency Alliance"},
                       {11, 11, "SNIA"},
                       {12, 12, "TM Forum"},
                       {13, 13, "The Open Group"},
                       {14, 14, "ANSI"},
                       {15, 15, "IEEE"},
                       {16, 16, "IETF"},
                       {17, 17, "INCITS"},
                       {18, 18, "ISO"},
                       {19, 19, "W3C"},
                       {20, 20, "OGF"},
                       {21, 21, "The Green Grid"},
                       {22, 65535, "DMTF Reserved"}},
                      code);
}

// Codes 0 and 5 upwards match no row and give the empty text.
std::string advertiseTypeText(std::uint16_t code)
{
    return lookupCode({{1, 1, "Other"}, {2, 2, "Not Advertised"}, {3, 3, "SLP"}, {4, 4, "WS-Identify"}}, code);
}

// Passes the single-code function to mapTexts, so lists and single codes share one table.
std::vector<std::string> advertiseTypesToStrings(const std::vector<std::uint16_t>& codes)
{
    return mapTexts(codes, advertiseTypeText);
}

}  // namespace pelk
