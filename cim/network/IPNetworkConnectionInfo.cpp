// IP network connection records.
#include "cim/network/IPNetworkConnectionInfo.h"

#include "cim/core/DisplayFormatters.h"

namespace pelk {

namespace {

// Joins an IP network connection with the first setting data of four classes to give one flat
// display record. Both the single read and the class-wide collection go through
// readConnectionWith, which does the association walks and hands the results to
// makeIPNetworkConnectionInfo. That function makes no requests, so it also works on snapshots
// already at hand.
std::optional<std::string> connectionYesNo(const std::optional<bool>& flag)
{
    if (!flag) {
        return std::nullopt;
    }
    return yesNoToString(*flag);
}

IPNetworkConnectionInfo readConnectionWith(IClient* client, const CIM_IPNetworkConnection& connection)
{
    // Four separate walks run for each connection, so listing 10 connections takes 40 of them. An
    // exception in a later walk discards what the earlier ones found.
    auto assignment = firstSettingDataSnapshot<CIM_IPAssignmentSettingData>(client, connection, {});
    auto version = firstSettingDataSnapshot<CIM_IPVersionSettingData>(client, connection, {});
    auto dns = firstSettingDataSnapshot<CIM_DNSSettingData>(client, connection, {});
    auto dhcp = firstSettingDataSnapshot<CIM_DHCPSettingData>(client, connection, {});
    return makeIPNetworkConnectionInfo(connection.snapshot(), assignment, version, dns, dhcp);
}

}  // namespace

IPNetworkConnectionInfo makeIPNetworkConnectionInfo(
    const CIM_IPNetworkConnectionSnapshot& connection,
    const std::optional<CIM_IPAssignmentSettingDataSnapshot>& assignment,
    const std::optional<CIM_IPVersionSettingDataSnapshot>& version,
    const std::optional<CIM_DNSSettingDataSnapshot>& dns,
    const std::optional<CIM_DHCPSettingDataSnapshot>& dhcp)
{
    IPNetworkConnectionInfo info;
    static_cast<CIM_IPNetworkConnectionSnapshot&>(info) = connection;
    if (assignment) {
        info.AddressOrigin = assignment->AddressOrigin;
        info.AddressOriginText = assignment->AddressOriginText;
    }
    if (version) {
        info.ProtocolIFType = version->ProtocolIFType;
        info.ProtocolIFTypeText = version->ProtocolIFTypeText;
    }
    if (dns) {
        info.DomainName = dns->DomainName;
        info.RequestedHostname = dns->RequestedHostname;
        // A flag the DNS data leaves unset gives an absent text, which keeps "not reported" apart
        // from "No".
        info.UseSuffixWhenRegisteringText = connectionYesNo(dns->UseSuffixWhenRegistering);
        info.RegisterThisConnectionsAddressText = connectionYesNo(dns->RegisterThisConnectionsAddress);
    }
    if (dhcp) {
        info.RequestedIPv4Address = dhcp->RequestedIPv4Address;
        info.ClientIdentifier = dhcp->ClientIdentifier;
        info.VendorClassIdentifier = dhcp->VendorClassIdentifier;
    }
    return info;
}

IPNetworkConnectionInfo readIPNetworkConnectionInfo(const CIM_IPNetworkConnection& connection)
{
    // The client comes from the object itself here, while the collection below passes on the one
    // it was given.
    return readConnectionWith(connection.getClient(), connection);
}

std::optional<std::vector<IPNetworkConnectionInfo>> collectIPNetworkConnectionInfo(IClient* client)
{
    return collectClassRecords<CIM_IPNetworkConnection>(client, [client](const CIMEnumerationCursor& cursor) {
        return readConnectionWith(client, getIPNetworkConnection(cursor));
    });
}

}  // namespace pelk
