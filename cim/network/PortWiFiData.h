// The Wi-Fi data of one port, found through the port's own associations: the
// settings of the Wi-Fi endpoint the port implements and the radio that is a
// component of the port. A system with several radios or settings profiles
// shows on each port only what belongs to it, and nothing on a port that has
// none. The part of a port's record made of them, with its display texts.
#pragma once

#include "cim/core/COALObject.h"
#include "cim/network/classes/CIM_WiFiEndpointSettings.h"
#include "cim/network/classes/CIM_WiFiRadio.h"

#include <cstdint>
#include <optional>
#include <string>

namespace pelk {

struct PortWiFiSnapshots {
    std::optional<CIM_WiFiEndpointSettingsSnapshot> settings;
    std::optional<CIM_WiFiRadioSnapshot> radio;
};

// Walks from `port`: CIM_PortImplementsEndpoint to its CIM_WiFiEndpoint, then
// CIM_ElementSettingData to the first CIM_WiFiEndpointSettings; and
// CIM_ConcreteComponent to the first CIM_WiFiRadio. A failed or empty walk
// leaves its half absent; an exception taking the port's path reaches the caller.
PortWiFiSnapshots readPortWiFiSnapshots(IClient* client, const COALObject& port);

// The Wi-Fi fields of a port's record; every field absent without its source.
struct WiFiConnectionInfo {
    std::optional<std::uint16_t> AuthenticationMethod;
    std::optional<std::uint16_t> EncryptionMethod;
    std::optional<std::string> SSID;
    std::optional<std::uint16_t> BSSType;
    std::optional<std::uint32_t> Frequency;
    std::optional<std::uint32_t> SignalStrength;
    std::optional<std::uint16_t> Channel;
    std::optional<std::string> AuthenticationMethodText;
    std::optional<std::string> EncryptionMethodText;
    std::optional<std::string> BSSTypeText;
    // The radio reports MHz: "5180 MHz".
    std::optional<std::string> FrequencyText;
    // "70%".
    std::optional<std::string> SignalStrengthText;
};

// Copies the settings' and the radio's fields; the two halves are independent.
WiFiConnectionInfo makeWiFiConnectionInfo(const PortWiFiSnapshots& wifi);

// The decimal value and "%".
std::string signalStrengthText(std::uint32_t value);

}  // namespace pelk
