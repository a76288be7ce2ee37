// The code-to-text maps of network, Ethernet and Wi-Fi ports and of the
// settings of a Wi-Fi endpoint, as the DMTF value maps name the codes.
#pragma once

#include <cstdint>
#include <string>

namespace pelk {

// CIM_NetworkPort LinkTechnology: "Unknown" ... "Wireless LAN" (0 to 11).
std::string linkTechnologyText(std::uint16_t code);
// CIM_LogicalPort UsageRestriction.
std::string usageRestrictionText(std::uint16_t code);
// CIM_NetworkPort PortType: the general map.
std::string networkPortTypeText(std::uint16_t code);
// CIM_WiFiPort PortType: the 802.11 modes.
std::string wifiPortTypeText(std::uint16_t code);
// CIM_EthernetPort PortType: the Ethernet media types.
std::string ethernetPortTypeText(std::uint16_t code);
// CIM_EthernetPort Capabilities and EnabledCapabilities elements.
std::string ethernetCapabilityText(std::uint16_t code);
// CIM_EthernetPort PoEPowerEntityType.
std::string poePowerEntityTypeText(std::uint16_t code);
// CIM_WiFiEndpointSettings BSSType, EncryptionMethod, AuthenticationMethod.
std::string bssTypeText(std::uint16_t code);
std::string encryptionMethodText(std::uint16_t code);
std::string authenticationMethodText(std::uint16_t code);

}  // namespace pelk
