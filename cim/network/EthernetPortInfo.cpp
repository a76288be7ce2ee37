// Ethernet port records.
#include "cim/network/EthernetPortInfo.h"

#include "cim/core/CIMClassPattern.h"
#include "cim/core/DisplayFormatters.h"
#include "cim/core/SnapshotTexts.h"

namespace pelk {

// Builds display records for Ethernet ports: the maker copies a snapshot and adds readable
// bit-rate and byte texts, and the collector applies it to each port of the class enumeration.
EthernetPortInfo makeEthernetPortInfo(const CIM_EthernetPortSnapshot& snapshot)
{
    EthernetPortInfo info;
    // The cast assigns the inherited snapshot part alone, so the text fields stay empty until the
    // lines below fill them.
    static_cast<CIM_EthernetPortSnapshot&>(info) = snapshot;
    info.SpeedText = mapValue(snapshot.Speed, formatBitRate);
    info.MaxSpeedText = mapValue(snapshot.MaxSpeed, formatBitRate);
    info.RequestedSpeedText = mapValue(snapshot.RequestedSpeed, formatBitRate);
    info.SupportedMaximumTransmissionUnitText = mapValue(snapshot.SupportedMaximumTransmissionUnit, formatByteCount);
    info.ActiveMaximumTransmissionUnitText = mapValue(snapshot.ActiveMaximumTransmissionUnit, formatByteCount);
    return info;
}

std::optional<std::vector<EthernetPortInfo>> collectEthernetPortInfo(IClient* client)
{
    // Each cursor position becomes a port object, then its snapshot, then the finished record.
    return collectClassRecords<CIM_EthernetPort>(client, [](const CIMEnumerationCursor& cursor) {
        return makeEthernetPortInfo(getEthernetPort(cursor).snapshot());
    });
}

}  // namespace pelk
