// The output record of one IP network connection with its setting data:
// "show" of the ipconfiguration target and "enumerate ipconfiguration" fill
// it.
#pragma once

#include "cim/network/IPNetworkConnectionInfo.h"
#include "commands/TargetRecord.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vantrel {

class IPConfiguration_Dispatcher : public TargetRecord {
public:
    // "strName" carries the connection's Name (there is no "Name");
    // "OperatingStatus" and "CreationClassName" are always written; the
    // members the connection has no source for are "N/A".
    void toJson(Json::Value& out) const override;
    void print(bool verbose) const override;

    std::string instanceId;
    std::string installDate;
    std::string strName;
    std::string status;
    std::string communicationStatus;
    std::string enabledState;
    std::string timeOfLastStateChange;
    std::string otherEnabledState;
    std::string transitioningToState;
    std::string id;
    std::string caption;
    std::string description;
    std::string detailedStatus;
    std::string elementName;
    std::string enabledDefault;
    std::string healthState;
    std::string operatingStatus;
    std::string primaryStatus;
    std::string requestedState;
    std::string protocolIFType;
    std::string addressOrigin;
    std::string domainName;
    std::string requestedHostname;
    std::string useSuffixWhenRegistering;
    std::string registerThisConnectionsAddress;
    std::string requestedIPv4Address;
    std::string clientIdentifier;
    std::string vendorClassIdentifier;
    std::string creationClassName;
    // The full 64-bit value.
    std::optional<std::uint64_t> generation;
    std::optional<std::uint64_t> requestedLeaseTime;
    OptionalList operationalStatus;
    OptionalList statusDescriptions;
    OptionalList availableRequestedStates;
    OptionalList ipAddresses;
    OptionalList ipv6SubnetPrefixLengths;
    OptionalList subnetMasks;
    OptionalList gatewayAddresses;
    OptionalList dnsServerAddresses;
    OptionalList dhcpOptionsToUse;
    OptionalList requestedOptions;
    OptionalList requiredOptions;
};

IPConfiguration_Dispatcher makeIPConfigurationDispatcher(const pelk::IPNetworkConnectionInfo& info,
                                                         std::int32_t instanceNumber);

}  // namespace vantrel
