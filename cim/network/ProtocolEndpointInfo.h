// The records the command layer shows for the SSH, Telnet, DHCP, DNS and IP
// endpoints: each endpoint's snapshot with the "Yes"/"No" texts of its flags
// (absent with their flags), and the collectors that read every instance of
// a class in one enumeration.
#pragma once

#include "cim/network/classes/CIM_DHCPProtocolEndpoint.h"
#include "cim/network/classes/CIM_DNSProtocolEndpoint.h"
#include "cim/network/classes/CIM_IPProtocolEndpoint.h"
#include "cim/services/classes/CIM_SSHProtocolEndpoint.h"
#include "cim/services/classes/CIM_TelnetProtocolEndpoint.h"

#include <optional>
#include <string>
#include <vector>

namespace pelk {

struct TelnetProtocolEndpointInfo : CIM_TelnetProtocolEndpointSnapshot {
    std::optional<std::string> BroadcastResetSupportedText;
};

struct SSHProtocolEndpointInfo : CIM_SSHProtocolEndpointSnapshot {
    std::optional<std::string> BroadcastResetSupportedText;
    std::optional<std::string> KeepAliveText;
    std::optional<std::string> ForwardX11Text;
    std::optional<std::string> CompressionText;
};

struct DHCPProtocolEndpointInfo : CIM_DHCPProtocolEndpointSnapshot {
    std::optional<std::string> BroadcastResetSupportedText;
};

struct DNSProtocolEndpointInfo : CIM_DNSProtocolEndpointSnapshot {
    std::optional<std::string> BroadcastResetSupportedText;
    std::optional<std::string> AppendParentSuffixesText;
    std::optional<std::string> AppendPrimarySuffixesText;
    std::optional<std::string> RegisterThisConnectionsAddressText;
    std::optional<std::string> UseSuffixWhenRegisteringText;
};

struct IPProtocolEndpointInfo : CIM_IPProtocolEndpointSnapshot {
    std::optional<std::string> BroadcastResetSupportedText;
};

TelnetProtocolEndpointInfo makeTelnetProtocolEndpointInfo(const CIM_TelnetProtocolEndpointSnapshot& snapshot);
SSHProtocolEndpointInfo makeSSHProtocolEndpointInfo(const CIM_SSHProtocolEndpointSnapshot& snapshot);
DHCPProtocolEndpointInfo makeDHCPProtocolEndpointInfo(const CIM_DHCPProtocolEndpointSnapshot& snapshot);
DNSProtocolEndpointInfo makeDNSProtocolEndpointInfo(const CIM_DNSProtocolEndpointSnapshot& snapshot);
IPProtocolEndpointInfo makeIPProtocolEndpointInfo(const CIM_IPProtocolEndpointSnapshot& snapshot);

// One record per instance, in enumeration order, from one enumeration of
// every property. Nothing when the enumeration gives no result; a class
// without instances gives an empty list; an exception of the result set
// passes.
std::optional<std::vector<TelnetProtocolEndpointInfo>> collectTelnetProtocolEndpointInfo(IClient* client);
std::optional<std::vector<SSHProtocolEndpointInfo>> collectSSHProtocolEndpointInfo(IClient* client);
std::optional<std::vector<DHCPProtocolEndpointInfo>> collectDHCPProtocolEndpointInfo(IClient* client);
std::optional<std::vector<DNSProtocolEndpointInfo>> collectDNSProtocolEndpointInfo(IClient* client);
std::optional<std::vector<IPProtocolEndpointInfo>> collectIPProtocolEndpointInfo(IClient* client);

}  // namespace pelk
