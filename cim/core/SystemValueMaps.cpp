// The value maps of CIM_ComputerSystem's own codes.
#include "cim/core/SystemValueMaps.h"

#include "cim/core/ValueMaps.h"

#include <array>

namespace pelk {

// Maps the codes of three computer system properties to text, using arrays indexed by the code
// itself instead of range rows. A bounds check guards each array, and codes past its end get the
// empty text or, for Dedicated, go on to a switch and range tests. The list functions apply the
// single-code maps through mapTexts, so an unnamed code keeps its place as an empty string.
std::string dedicatedText(std::uint16_t code)
{
    // The position is the code, from 0 Not Dedicated to 40 Blade. The size must equal the number
    // of texts: a larger one would leave null pointers that cannot become a std::string.
    static const std::array<const char*, 41> kNamed = {
        "Not Dedicated", "Unknown", "Other", "Storage", "Router", "Switch", "Layer 3 Switch",
        "Central Office Switch", "Hub", "Access Server", "Firewall", "Print", "I/O", "Web Caching", "Management",
        "Block Server", "File Server", "Mobile User Device", "Repeater", "Bridge/Extender", "Gateway",
        "Storage Virtualizer", "Media Library", "ExtenderNode", "NAS Head", "Self-contained NAS", "UPS", "IP Phone",
        "Management Controller", "Chassis Manager", "Host-based RAID controller", "Storage Device Enclosure",
        "Desktop", "Laptop", "Virtual Tape Library", "Virtual Library System", "Network PC/Thin Client",
        "FC Switch", "Ethernet Switch", "Server", "Blade"};
    if (code < kNamed.size()) {
        return kNamed[code];
    }
    switch (code) {
    case 136:
        return "Partitioned Library System";
    case 137:
        return "Unallocated Partition";
    case 138:
        return "Partition";
    default:
        break;
    }
    // Only 41 to 135 get here and return empty, as 0 to 40 and 136 to 138 have already returned.
    if (code < 136) {
        return {};
    }
    return code <= 32567 ? "DMTF Reserved" : "Vendor Reserved";
}

std::vector<std::string> dedicatedTexts(const std::vector<std::uint16_t>& codes)
{
    return mapTexts(codes, dedicatedText);
}

std::string resetCapabilityText(std::uint16_t code)
{
    // The empty first entry keeps index and code equal, so 1 is Other; 0 and codes from 6 up both
    // give the empty text.
    static const std::array<const char*, 6> kNamed = {"", "Other", "Unknown", "Disabled", "Enabled",
                                                      "Not Implemented"};
    return code < kNamed.size() ? kNamed[code] : "";
}

std::string powerManagementCapabilityText(std::uint16_t code)
{
    static const std::array<const char*, 8> kNamed = {
        "Unknown", "Not Supported", "Disabled", "Enabled", "Power Saving Modes Entered Automatically",
        "Power State Settable", "Power Cycling Supported", "Timed Power On Supported"};
    return code < kNamed.size() ? kNamed[code] : "";
}

std::vector<std::string> powerManagementCapabilityTexts(const std::vector<std::uint16_t>& codes)
{
    return mapTexts(codes, powerManagementCapabilityText);
}

}  // namespace pelk
