// Endpoint records.
#include "cim/network/ProtocolEndpointInfo.h"

#include "cim/core/DisplayFormatters.h"

namespace pelk {

namespace {

// Turns endpoint snapshots into display records and gathers those records for whole classes. Each
// make function copies its snapshot into the record's base and adds texts for boolean flags
// through endpointYesNo. Each collect function hands its CIM class and the matching make function
// to the collectEndpointInfo template, which leaves the enumeration to collectClassRecords. The
// make functions need no client, so they work equally on a snapshot obtained another way.
std::optional<std::string> endpointYesNo(const std::optional<bool>& flag)
{
    if (!flag) {
        // Keeps a flag that was not reported apart from one that is false: the first gives no
        // text, the second "No".
        return std::nullopt;
    }
    return yesNoToString(*flag);
}

// Every record of the class's instances through `make`.
template <class T, class Make>
auto collectEndpointInfo(IClient* client, Make make)
{
    // For each instance the lambda takes the typed object from the cursor, snapshots it and passes
    // the snapshot to `make`, so the record type follows from what `make` returns. It holds `make`
    // by reference, which lives only until this function returns; the lambda must not be kept
    // beyond the call.
    return collectClassRecords<T>(
        client, [&make](const CIMEnumerationCursor& cursor) { return make(cursor.template get<T>().snapshot()); });
}

}  // namespace

TelnetProtocolEndpointInfo makeTelnetProtocolEndpointInfo(const CIM_TelnetProtocolEndpointSnapshot& snapshot)
{
    TelnetProtocolEndpointInfo info;
    // The cast assigns the snapshot base as a whole, so later code finds the raw values beside the
    // texts. The text members are not part of it and stay absent until set.
    static_cast<CIM_TelnetProtocolEndpointSnapshot&>(info) = snapshot;
    info.BroadcastResetSupportedText = endpointYesNo(snapshot.BroadcastResetSupported);
    return info;
}

SSHProtocolEndpointInfo makeSSHProtocolEndpointInfo(const CIM_SSHProtocolEndpointSnapshot& snapshot)
{
    SSHProtocolEndpointInfo info;
    static_cast<CIM_SSHProtocolEndpointSnapshot&>(info) = snapshot;
    info.BroadcastResetSupportedText = endpointYesNo(snapshot.BroadcastResetSupported);
    // Each SSH flag is translated on its own, so one that is absent does not affect the texts of
    // the others.
    info.KeepAliveText = endpointYesNo(snapshot.KeepAlive);
    info.ForwardX11Text = endpointYesNo(snapshot.ForwardX11);
    info.CompressionText = endpointYesNo(snapshot.Compression);
    return info;
}

DHCPProtocolEndpointInfo makeDHCPProtocolEndpointInfo(const CIM_DHCPProtocolEndpointSnapshot& snapshot)
{
    DHCPProtocolEndpointInfo info;
    static_cast<CIM_DHCPProtocolEndpointSnapshot&>(info) = snapshot;
    info.BroadcastResetSupportedText = endpointYesNo(snapshot.BroadcastResetSupported);
    return info;
}

DNSProtocolEndpointInfo makeDNSProtocolEndpointInfo(const CIM_DNSProtocolEndpointSnapshot& snapshot)
{
    DNSProtocolEndpointInfo info;
    static_cast<CIM_DNSProtocolEndpointSnapshot&>(info) = snapshot;
    info.BroadcastResetSupportedText = endpointYesNo(snapshot.BroadcastResetSupported);
    // A flag gets its text only through a line like these. A text member added to the record
    // without one would stay absent even when the flag has a value.
    info.AppendParentSuffixesText = endpointYesNo(snapshot.AppendParentSuffixes);
    info.AppendPrimarySuffixesText = endpointYesNo(snapshot.AppendPrimarySuffixes);
    info.RegisterThisConnectionsAddressText = endpointYesNo(snapshot.RegisterThisConnectionsAddress);
    info.UseSuffixWhenRegisteringText = endpointYesNo(snapshot.UseSuffixWhenRegistering);
    return info;
}

IPProtocolEndpointInfo makeIPProtocolEndpointInfo(const CIM_IPProtocolEndpointSnapshot& snapshot)
{
    IPProtocolEndpointInfo info;
    static_cast<CIM_IPProtocolEndpointSnapshot&>(info) = snapshot;
    info.BroadcastResetSupportedText = endpointYesNo(snapshot.BroadcastResetSupported);
    return info;
}

std::optional<std::vector<TelnetProtocolEndpointInfo>> collectTelnetProtocolEndpointInfo(IClient* client)
{
    // The class and the make function have to be a pair, because the snapshot of the named class
    // is what the function receives.
    return collectEndpointInfo<CIM_TelnetProtocolEndpoint>(client, makeTelnetProtocolEndpointInfo);
}

std::optional<std::vector<SSHProtocolEndpointInfo>> collectSSHProtocolEndpointInfo(IClient* client)
{
    return collectEndpointInfo<CIM_SSHProtocolEndpoint>(client, makeSSHProtocolEndpointInfo);
}

std::optional<std::vector<DHCPProtocolEndpointInfo>> collectDHCPProtocolEndpointInfo(IClient* client)
{
    return collectEndpointInfo<CIM_DHCPProtocolEndpoint>(client, makeDHCPProtocolEndpointInfo);
}

std::optional<std::vector<DNSProtocolEndpointInfo>> collectDNSProtocolEndpointInfo(IClient* client)
{
    return collectEndpointInfo<CIM_DNSProtocolEndpoint>(client, makeDNSProtocolEndpointInfo);
}

std::optional<std::vector<IPProtocolEndpointInfo>> collectIPProtocolEndpointInfo(IClient* client)
{
    return collectEndpointInfo<CIM_IPProtocolEndpoint>(client, makeIPProtocolEndpointInfo);
}

}  // namespace pelk
