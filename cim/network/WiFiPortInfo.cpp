// Wi-Fi port records.
#include "cim/network/WiFiPortInfo.h"

#include "cim/core/CIMClassPattern.h"
#include "cim/core/DisplayFormatters.h"
#include "cim/core/SnapshotTexts.h"

namespace pelk {

// Joins a port's snapshot with the Wi-Fi data read for that port and adds display texts for its
// speeds and transmission units. The single-port and the listing path both read the Wi-Fi
// snapshots first and then build the record here. The listing uses the client it was given, the
// single-port path the port's own.
WiFiPortInfo makeWiFiPortInfo(const CIM_WiFiPortSnapshot& snapshot, const PortWiFiSnapshots& wifi)
{
    WiFiPortInfo info;
    // Each cast assigns one base part of the record as a whole; the texts declared in the record
    // itself are filled afterwards.
    static_cast<CIM_WiFiPortSnapshot&>(info) = snapshot;
    static_cast<WiFiConnectionInfo&>(info) = makeWiFiConnectionInfo(wifi);
    info.SpeedText = mapValue(snapshot.Speed, formatBitRate);
    info.MaxSpeedText = mapValue(snapshot.MaxSpeed, formatBitRate);
    info.RequestedSpeedText = mapValue(snapshot.RequestedSpeed, formatBitRate);
    info.SupportedMaximumTransmissionUnitText = mapValue(snapshot.SupportedMaximumTransmissionUnit, formatByteCount);
    info.ActiveMaximumTransmissionUnitText = mapValue(snapshot.ActiveMaximumTransmissionUnit, formatByteCount);
    return info;
}

WiFiPortInfo getWiFiPortInfo(const CIMHandle<CIM_WiFiPort>& port)
{
    IClient* client = port->getClient();
    return makeWiFiPortInfo(port->snapshot(), readPortWiFiSnapshots(client, *port));
}

std::optional<std::vector<WiFiPortInfo>> collectWiFiPortInfo(IClient* client)
{
    // The walks wait until the enumeration is read to its end.
    auto ports = collectClassRecords<CIM_WiFiPort>(
        client, [](const CIMEnumerationCursor& cursor) { return getWiFiPort(cursor); });
    // A failed enumeration ends here, whereas one that finds no ports yields a present but empty
    // list.
    if (!ports) {
        return std::nullopt;
    }
    std::vector<WiFiPortInfo> records;
    records.reserve(ports->size());
    for (const CIM_WiFiPort& port : *ports) {
        records.push_back(makeWiFiPortInfo(port.snapshot(), readPortWiFiSnapshots(client, port)));
    }
    return records;
}

}  // namespace pelk
