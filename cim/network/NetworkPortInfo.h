// The record a network port is shown by: its snapshot with the bit-rate and
// byte texts, the port type read by the port's link technology, and for a
// wireless LAN port the Wi-Fi data of its own endpoint and radio.
#pragma once

#include "cim/core/CIMHandle.h"
#include "cim/network/PortWiFiData.h"
#include "cim/network/classes/CIM_NetworkPort.h"

#include <optional>
#include <string>
#include <vector>

namespace pelk {

// LinkTechnology "Wireless LAN".
inline constexpr std::uint16_t kWirelessLinkTechnology = 11;

struct NetworkPortInfo : CIM_NetworkPortSnapshot, WiFiConnectionInfo {
    // formatBitRate texts; absent with their values.
    std::optional<std::string> SpeedText;
    std::optional<std::string> MaxSpeedText;
    std::optional<std::string> RequestedSpeedText;
    // "<n> bytes".
    std::optional<std::string> SupportedMaximumTransmissionUnitText;
    std::optional<std::string> ActiveMaximumTransmissionUnitText;
};

// The port type text is the 802.11 mode for a wireless LAN port and the
// general map otherwise, never the OtherNetworkPortType. The Wi-Fi fields are
// filled for a wireless LAN port only.
NetworkPortInfo makeNetworkPortInfo(const CIM_NetworkPortSnapshot& snapshot, const PortWiFiSnapshots& wifi);

// The record of one port object; its Wi-Fi data are read only when it is a
// wireless LAN port. std::logic_error when the object has no client.
NetworkPortInfo getNetworkPortInfo(const CIMHandle<CIM_NetworkPort>& port);

// One record per CIM_NetworkPort, in enumeration order; nothing when the
// enumeration gives no result. Client errors pass.
std::optional<std::vector<NetworkPortInfo>> collectNetworkPortInfo(IClient* client);

}  // namespace pelk
