// The redirection service's value maps.
#include "cim/services/RedirectionServiceValueMaps.h"

#include "cim/core/CodeRanges.h"

namespace pelk {

// Maps redirection service codes to text through inline rows of first code, last code and text.
// The type rows cover the full 16-bit range without a gap: 5 is "Media", 6 already reserved.
std::string redirectionServiceTypeText(std::uint16_t value)
{
    return lookupCode({{0, 0, "Unknown"},
                       {1, 1, "Other"},
                       {2, 2, "Text"},
                       {3, 3, "KVM"},
                       {4, 4, "USB"},
                       {5, 5, "Media"},
                       {6, 32767, "DMTF Reserved"},
                       {32768, 65535, "Vendor Specified"}},
                      value);
}

std::string sharingModeText(std::uint16_t value)
{
    // There is no row for 1, so it gets the empty text although its neighbours 0 and 2 are named.
    return lookupCode({{0, 0, "Unknown"}, {2, 2, "Exclusive"}, {3, 3, "Shared"}}, value);
}

}  // namespace pelk
