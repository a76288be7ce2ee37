// Display texts of two device codes that several records show: the
// BatteryStatus of CIM_Battery and the KVMProtocol of CIM_KVMRedirectionSAP.
#pragma once

#include <cstdint>
#include <string>

namespace pelk {

// 0 is the empty text; 14..32767 "DMTF Reserved", above "Vendor Specific".
std::string batteryStatusToString(std::uint16_t value);
// 5..32767 "DMTF Reserved", above "Vendor Specified" (the schema's wording
// differs from BatteryStatus here).
std::string kvmProtocolToString(std::uint16_t value);

}  // namespace pelk
