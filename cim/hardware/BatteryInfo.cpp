// Battery records.
#include "cim/hardware/BatteryInfo.h"

#include "cim/core/SnapshotTexts.h"

namespace pelk {

// Builds the display record of a battery in two steps: the snapshot is copied whole, then
// number-with-unit texts are derived from five of its values. Collecting runs that same step on
// each battery the cursor reaches.
BatteryInfo makeBatteryInfo(const CIM_BatterySnapshot& snapshot)
{
    BatteryInfo info;
    // Assigns only the base part, so a field added to the snapshot is carried over without a
    // change here.
    static_cast<CIM_BatterySnapshot&>(info) = snapshot;
    info.EstimatedRunTimeText = unitText(snapshot.EstimatedRunTime, " min");
    info.EstimatedChargeRemainingText = unitText(snapshot.EstimatedChargeRemaining, "%");
    info.DesignVoltageText = unitText(snapshot.DesignVoltage, " mV");
    info.PowerOnHoursText = unitText(snapshot.PowerOnHours, " hours");
    info.TotalPowerOnHoursText = unitText(snapshot.TotalPowerOnHours, " hours");
    return info;
}

std::optional<std::vector<BatteryInfo>> collectBatteryInfo(IClient* client)
{
    return collectClassRecords<CIM_Battery>(
        client, [](const CIMEnumerationCursor& cursor) { return makeBatteryInfo(getBattery(cursor).snapshot()); });
}

}  // namespace pelk
