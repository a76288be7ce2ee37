// Display texts of the codes of the DHCP, DNS and IP endpoints and of the IP
// setting data. Pure functions; every 16-bit code is accepted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pelk {

// ClientState of a DHCP endpoint: 1 reads "DMTF Reserved" like 9-32767, and
// the vendor range "Vendor Specified".
std::string dhcpClientStateText(std::uint16_t code);

// A DHCP option value: the option code plus 2 (2 "Pad" ... 257 "End"), 0
// "Unknown", 1 "Other"; every value has a text.
std::string dhcpOptionText(std::uint16_t value);
std::vector<std::string> dhcpOptionTexts(const std::vector<std::uint16_t>& values);

// DHCPOptionsToUse of a DNS endpoint or DNS setting data: only 8, 14 and 17
// are named, the rest of 0-17 is the empty text.
std::string dhcpOptionToUseText(std::uint16_t value);
std::vector<std::string> dhcpOptionsToUseText(const std::vector<std::uint16_t>& values);

// Of an IP endpoint.
std::string ipAddressTypeText(std::uint16_t code);
std::string ipVersionSupportText(std::uint16_t code);
// The IP rows of the interface types only.
std::string ipProtocolIFTypeText(std::uint16_t code);
std::string addressOriginText(std::uint16_t code);
std::string ipv6AddressTypeText(std::uint16_t code);

// AddressOrigin of the setting data: the IP assignment's own map (11
// "cumulative configuration"), and the narrower ones of DHCP and DNS setting
// data.
std::string ipAssignmentAddressOriginText(std::uint16_t code);
std::string dhcpSettingAddressOriginText(std::uint16_t code);
std::string dnsSettingAddressOriginText(std::uint16_t code);
// ProtocolIFType of the setting data.
std::string settingProtocolIFTypeText(std::uint16_t code);

}  // namespace pelk
