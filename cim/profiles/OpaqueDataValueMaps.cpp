// Opaque data element codes.
#include "cim/profiles/OpaqueDataValueMaps.h"

namespace pelk {

// Codes 0 to 2 have texts of their own and the default takes 3 to 65535, so no code gives an empty
// text.
std::string writeLimitedText(std::uint16_t value)
{
    switch (value) {
    case 0:
        return "Unknown";
    case 1:
        return "Not write-limited";
    case 2:
        return "Write-limited";
    default:
        return "DMTF Reserved";
    }
}

}  // namespace pelk
