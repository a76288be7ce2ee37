// The BatteryStatus and KVMProtocol value maps.
#include "cim/core/DeviceValueMaps.h"

#include <array>

namespace pelk {

namespace {

// Both maps split the codes past their tables here: 32767 still gets the reserved text, 32768 the
// vendor one.
constexpr std::uint16_t kFirstVendorCode = 32768;

}  // namespace

std::string batteryStatusToString(std::uint16_t value)
{
    // The code is the index, so the order is the mapping. The size must match the entries: a spare
    // slot would be a null pointer, from which no std::string can be built.
    static const std::array<const char*, 14> kNamed = {
        "", "Other", "Unknown", "Fully Charged", "Low", "Critical", "Charging", "Charging and High",
        "Charging and Low", "Charging and Critical", "Undefined", "Partially Charged", "Learning", "Overcharged"};
    if (value < kNamed.size()) {
        return kNamed[value];
    }
    return value < kFirstVendorCode ? "DMTF Reserved" : "Vendor Specific";
}

std::string kvmProtocolToString(std::uint16_t value)
{
    static const std::array<const char*, 5> kNamed = {"Unknown", "Other", "Raw", "RDP", "VNC-RFB"};
    if (value < kNamed.size()) {
        return kNamed[value];
    }
    return value < kFirstVendorCode ? "DMTF Reserved" : "Vendor Specified";
}

}  // namespace pelk
