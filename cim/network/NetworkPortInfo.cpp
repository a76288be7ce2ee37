// Network port records.
#include "cim/network/NetworkPortInfo.h"

#include "cim/core/CIMClassPattern.h"
#include "cim/core/DisplayFormatters.h"
#include "cim/core/SnapshotTexts.h"
#include "cim/network/PortValueMaps.h"

namespace pelk {

namespace {

// Builds display records for network ports, either for one port handle or for a whole enumeration.
// Both ways take a snapshot of the port first, let its LinkTechnology decide whether the Wi-Fi
// associations are walked, and hand snapshot and Wi-Fi data to makeNetworkPortInfo, which makes no
// client call itself. The same wireless test picks the port type table and guards the Wi-Fi
// fields, so these choices agree for a given snapshot.
bool isWirelessPort(const CIM_NetworkPortSnapshot& snapshot)
{
    return snapshot.LinkTechnology == kWirelessLinkTechnology;
}

// A wired port's Wi-Fi fields stay empty whatever the system holds, so its
// associations are not walked.
PortWiFiSnapshots wifiOf(IClient* client, const CIM_NetworkPort& port, const CIM_NetworkPortSnapshot& snapshot)
{
    return isWirelessPort(snapshot) ? readPortWiFiSnapshots(client, port) : PortWiFiSnapshots{};
}

}  // namespace

NetworkPortInfo makeNetworkPortInfo(const CIM_NetworkPortSnapshot& snapshot, const PortWiFiSnapshots& wifi)
{
    NetworkPortInfo info;
    // Assigns the snapshot base only; the text and Wi-Fi members stay absent until they are set
    // below.
    static_cast<CIM_NetworkPortSnapshot&>(info) = snapshot;
    info.SpeedText = mapValue(snapshot.Speed, formatBitRate);
    info.MaxSpeedText = mapValue(snapshot.MaxSpeed, formatBitRate);
    info.RequestedSpeedText = mapValue(snapshot.RequestedSpeed, formatBitRate);
    info.SupportedMaximumTransmissionUnitText = mapValue(snapshot.SupportedMaximumTransmissionUnit, formatByteCount);
    info.ActiveMaximumTransmissionUnitText = mapValue(snapshot.ActiveMaximumTransmissionUnit, formatByteCount);
    // The two tables read the same number differently: 71 is "802.11b" on a wireless port but
    // "DMTF Reserved" in the general map.
    info.PortTypeText = mapValue(snapshot.PortType, isWirelessPort(snapshot) ? wifiPortTypeText : networkPortTypeText);
    if (isWirelessPort(snapshot)) {
        // The cast limits the assignment to the Wi-Fi base, so the snapshot fields and texts set
        // above survive. A wireless port whose walks found nothing still comes here and keeps
        // these fields absent.
        static_cast<WiFiConnectionInfo&>(info) = makeWiFiConnectionInfo(wifi);
    }
    return info;
}

NetworkPortInfo getNetworkPortInfo(const CIMHandle<CIM_NetworkPort>& port)
{
    IClient* client = port->getClient();
    // One snapshot serves both the wireless test and the record, so the two cannot disagree if the
    // port changes meanwhile.
    const CIM_NetworkPortSnapshot snapshot = port->snapshot();
    return makeNetworkPortInfo(snapshot, wifiOf(client, *port, snapshot));
}

std::optional<std::vector<NetworkPortInfo>> collectNetworkPortInfo(IClient* client)
{
    // The walks wait until the enumeration is read to its end.
    auto ports = collectClassRecords<CIM_NetworkPort>(
        client, [](const CIMEnumerationCursor& cursor) { return getNetworkPort(cursor); });
    // Only a missing result ends here; an empty list goes on and returns an empty vector.
    if (!ports) {
        return std::nullopt;
    }
    std::vector<NetworkPortInfo> records;
    records.reserve(ports->size());
    for (const CIM_NetworkPort& port : *ports) {
        const CIM_NetworkPortSnapshot snapshot = port.snapshot();
        // Each wireless port costs its own association walks, made one port after another; other
        // ports add none.
        records.push_back(makeNetworkPortInfo(snapshot, wifiOf(client, port, snapshot)));
    }
    return records;
}

}  // namespace pelk
