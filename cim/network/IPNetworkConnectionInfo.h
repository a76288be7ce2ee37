// The record an IP network connection is shown by: the connection's snapshot
// joined with a few fields of the first IP assignment, IP version, DNS and
// DHCP setting data associated with it. A setting data the connection lacks
// leaves its fields absent.
#pragma once

#include "cim/network/IPSettingData.h"
#include "cim/network/classes/CIM_IPNetworkConnection.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pelk {

struct IPNetworkConnectionInfo : CIM_IPNetworkConnectionSnapshot {
    // The IP assignment's.
    std::optional<std::uint16_t> AddressOrigin;
    std::optional<std::string> AddressOriginText;
    // The IP version's.
    std::optional<std::uint16_t> ProtocolIFType;
    std::optional<std::string> ProtocolIFTypeText;
    // The DNS setting data's; the flags as "Yes"/"No".
    std::optional<std::string> DomainName;
    std::optional<std::string> RequestedHostname;
    std::optional<std::string> UseSuffixWhenRegisteringText;
    std::optional<std::string> RegisterThisConnectionsAddressText;
    // The DHCP setting data's.
    std::optional<std::string> RequestedIPv4Address;
    std::optional<std::string> ClientIdentifier;
    std::optional<std::string> VendorClassIdentifier;
};

IPNetworkConnectionInfo makeIPNetworkConnectionInfo(
    const CIM_IPNetworkConnectionSnapshot& connection,
    const std::optional<CIM_IPAssignmentSettingDataSnapshot>& assignment,
    const std::optional<CIM_IPVersionSettingDataSnapshot>& version,
    const std::optional<CIM_DNSSettingDataSnapshot>& dns,
    const std::optional<CIM_DHCPSettingDataSnapshot>& dhcp);

// The record of one connection object, asking the managed system for its
// setting data (IP assignment, IP version, DNS, DHCP, in that order).
// std::logic_error "COALObject::getClient() called before initialize()"
// when the object has no client; the walks' exceptions pass.
IPNetworkConnectionInfo readIPNetworkConnectionInfo(const CIM_IPNetworkConnection& connection);

// One record per connection, in enumeration order. Nothing when the
// enumeration gives no result; the walks' exceptions pass and no partial
// list is returned.
std::optional<std::vector<IPNetworkConnectionInfo>> collectIPNetworkConnectionInfo(IClient* client);

}  // namespace pelk
