// Display texts of the codes that CIM_ComputerSystem itself carries (Dedicated,
// ResetCapability, PowerManagementCapabilities). They are inline because the
// generated classes of every object-layer library use them, and those classes
// must not need this library to link.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace pelk {

// The Dedicated value map: 0..40 and 136..138 named, 41..135 empty,
// 139..32567 "DMTF Reserved", 32568 and above "Vendor Reserved".
inline std::string dedicatedText(std::uint16_t code)
{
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
    if (code < 136) {
        return {};
    }
    return code <= 32567 ? "DMTF Reserved" : "Vendor Reserved";
}

inline std::vector<std::string> dedicatedTexts(const std::vector<std::uint16_t>& codes)
{
    std::vector<std::string> texts;
    texts.reserve(codes.size());
    for (std::uint16_t code : codes) {
        texts.push_back(dedicatedText(code));
    }
    return texts;
}

inline std::string resetCapabilityText(std::uint16_t code)
{
    static const std::array<const char*, 6> kNamed = {"", "Other", "Unknown", "Disabled", "Enabled",
                                                      "Not Implemented"};
    return code < kNamed.size() ? kNamed[code] : "";
}

// PowerManagementCapabilities of CIM_ComputerSystem and of every logical device.
inline std::string powerManagementCapabilityText(std::uint16_t code)
{
    static const std::array<const char*, 8> kNamed = {
        "Unknown", "Not Supported", "Disabled", "Enabled", "Power Saving Modes Entered Automatically",
        "Power State Settable", "Power Cycling Supported", "Timed Power On Supported"};
    return code < kNamed.size() ? kNamed[code] : "";
}

inline std::vector<std::string> powerManagementCapabilityTexts(const std::vector<std::uint16_t>& codes)
{
    std::vector<std::string> texts;
    texts.reserve(codes.size());
    for (std::uint16_t code : codes) {
        texts.push_back(powerManagementCapabilityText(code));
    }
    return texts;
}

}  // namespace pelk
