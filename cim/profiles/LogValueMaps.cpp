// The record log and log record tables.
#include "cim/profiles/LogValueMaps.h"

#include "cim/core/CodeRanges.h"

namespace pelk {

// Turns codes into texts through ranges that include both ends, so 9 and 32767 both read "DMTF
// Reserved", while 1 and 3 to 6 lie in no range.
std::string overwritePolicyText(std::uint16_t code)
{
    return lookupCode({{0, 0, "Unknown"}, {2, 2, "Wraps When Full"}, {7, 7, "Never Overwrites"}, {8, 8, "Archives"},
                       {9, 32767, "DMTF Reserved"}, {32768, 65535, "Vendor Reserved"}},
                      code);
}

// The table ends at 7, so 8 and above give the empty text.
std::string perceivedSeverityText(std::uint16_t code)
{
    return lookupCode({{0, 0, "Unknown"}, {1, 1, "Other"}, {2, 2, "Information"}, {3, 3, "Degraded/Warning"},
                       {4, 4, "Minor"}, {5, 5, "Major"}, {6, 6, "Critical"}, {7, 7, "Fatal/NonRecoverable"}},
                      code);
}

}  // namespace pelk
