// The record a Wi-Fi port is shown by: its snapshot with the bit-rate and
// byte texts, and the Wi-Fi data of its own endpoint and radio whatever its
// link technology says.
#pragma once

#include "cim/core/CIMHandle.h"
#include "cim/network/PortWiFiData.h"
#include "cim/network/classes/CIM_WiFiPort.h"

#include <optional>
#include <string>
#include <vector>

namespace pelk {

struct WiFiPortInfo : CIM_WiFiPortSnapshot, WiFiConnectionInfo {
    // formatBitRate texts; absent with their values.
    std::optional<std::string> SpeedText;
    std::optional<std::string> MaxSpeedText;
    std::optional<std::string> RequestedSpeedText;
    // "<n> bytes".
    std::optional<std::string> SupportedMaximumTransmissionUnitText;
    std::optional<std::string> ActiveMaximumTransmissionUnitText;
};

WiFiPortInfo makeWiFiPortInfo(const CIM_WiFiPortSnapshot& snapshot, const PortWiFiSnapshots& wifi);

// The record of one port object. std::logic_error when it has no client.
WiFiPortInfo getWiFiPortInfo(const CIMHandle<CIM_WiFiPort>& port);

// One record per CIM_WiFiPort, in enumeration order; nothing when the
// enumeration gives no result (and then no walk is made). Client errors pass.
std::optional<std::vector<WiFiPortInfo>> collectWiFiPortInfo(IClient* client);

}  // namespace pelk
