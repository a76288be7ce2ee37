// The fan's control mode tables.
#include "cim/hardware/FanValueMaps.h"

#include "cim/core/CodeRanges.h"
#include "cim/core/SnapshotTexts.h"

namespace pelk {

// Maps fan control mode codes to texts, with one table for a single mode and another for entries
// of the supported list, which the list function applies to each element.
std::string controlModeText(std::uint16_t code)
{
    return lookupCode({{0, 0, "Unknown"}, {2, 2, "Automatic"}, {3, 3, "Manual"}, {4, 32767, "DMTF Reserved"},
                       {32768, 65535, "Vendor Reserved"}},
                      code);
}

std::string controlModeSupportedText(std::uint16_t code)
{
    // From 32768 on this reads "Vendor Specified", where the single-value table says "Vendor
    // Reserved".
    return lookupCode({{0, 0, "Unknown"}, {2, 2, "Automatic"}, {3, 3, "Manual"}, {4, 32767, "DMTF Reserved"},
                       {32768, 65535, "Vendor Specified"}},
                      code);
}

std::vector<std::string> controlModesSupportedTexts(const std::vector<std::uint16_t>& codes)
{
    // The list is wrapped in an optional to suit mapValues; it is always present, which the
    // dereference relies on.
    return *mapValues(std::optional<std::vector<std::uint16_t>>(codes), controlModeSupportedText);
}

}  // namespace pelk
