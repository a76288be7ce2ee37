// The record an Ethernet port is shown by: its snapshot with the bit-rate and
// byte texts. It reads nothing of the Wi-Fi classes.
#pragma once

#include "cim/network/classes/CIM_EthernetPort.h"

#include <optional>
#include <string>
#include <vector>

namespace pelk {

struct EthernetPortInfo : CIM_EthernetPortSnapshot {
    // formatBitRate texts; absent with their values.
    std::optional<std::string> SpeedText;
    std::optional<std::string> MaxSpeedText;
    std::optional<std::string> RequestedSpeedText;
    // "<n> bytes".
    std::optional<std::string> SupportedMaximumTransmissionUnitText;
    std::optional<std::string> ActiveMaximumTransmissionUnitText;
};

EthernetPortInfo makeEthernetPortInfo(const CIM_EthernetPortSnapshot& snapshot);

// One record per CIM_EthernetPort, in enumeration order; nothing when the
// enumeration gives no result. Client errors pass.
std::optional<std::vector<EthernetPortInfo>> collectEthernetPortInfo(IClient* client);

}  // namespace pelk
