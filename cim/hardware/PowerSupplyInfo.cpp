// Power supply records.
#include "cim/hardware/PowerSupplyInfo.h"

#include "cim/core/SnapshotTexts.h"
#include "cim/hardware/PowerSupplyValueMaps.h"

namespace pelk {

// Collects one record per enumerated power supply, each a copy of the snapshot with texts added
// for phase wiring and running hours. The maker sends no request; the collector does the walk.
PowerSupplyInfo makePowerSupplyInfo(const CIM_PowerSupplySnapshot& snapshot)
{
    PowerSupplyInfo info;
    static_cast<CIM_PowerSupplySnapshot&>(info) = snapshot;
    info.NominalPhaseWiringTexts = mapValues(snapshot.NominalPhaseWiring, nominalPhaseWiringText);
    // A count of 1200 becomes "1200 hours"; the leading space belongs to the unit.
    info.PowerOnHoursText = unitText(snapshot.PowerOnHours, " hours");
    info.TotalPowerOnHoursText = unitText(snapshot.TotalPowerOnHours, " hours");
    return info;
}

std::optional<std::vector<PowerSupplyInfo>> collectPowerSupplyInfo(IClient* client)
{
    return collectClassRecords<CIM_PowerSupply>(client, [](const CIMEnumerationCursor& cursor) {
        return makePowerSupplyInfo(getPowerSupply(cursor).snapshot());
    });
}

}  // namespace pelk
