// Fan records.
#include "cim/hardware/FanInfo.h"

#include "cim/core/DisplayFormatters.h"
#include "cim/core/SnapshotTexts.h"
#include "cim/hardware/FanSpeedReading.h"

#include <memory>

namespace pelk {

// Builds fan records in layers: the snapshot alone yields the copied fields and their texts, and
// the overload that takes a fan object adds the tachometer speed on top. Collecting uses the
// second form, so it sends further requests for each fan while the enumeration is being walked.
FanInfo makeFanInfo(const CIM_FanSnapshot& snapshot)
{
    FanInfo info;
    static_cast<CIM_FanSnapshot&>(info) = snapshot;
    info.VariableSpeedText = mapValue(snapshot.VariableSpeed, yesNoToString);
    info.DesiredSpeedText = unitText(snapshot.DesiredSpeed, " RPM");
    info.ActiveCoolingText = mapValue(snapshot.ActiveCooling, yesNoToString);
    info.PowerOnHoursText = unitText(snapshot.PowerOnHours, " hours");
    info.TotalPowerOnHoursText = unitText(snapshot.TotalPowerOnHours, " hours");
    return info;
}

FanInfo makeFanInfo(const CIM_FanSnapshot& snapshot, const CIMHandle<CIM_Fan>& fan)
{
    FanInfo info = makeFanInfo(snapshot);
    // May stay empty, and a lost connection passes through to the caller.
    info.SpeedReading = readFanSpeedReading(fan);
    return info;
}

std::optional<std::vector<FanInfo>> collectFanInfo(IClient* client)
{
    return collectClassRecords<CIM_Fan>(client, [](const CIMEnumerationCursor& cursor) {
        // The speed reading takes a handle, so the fan is moved into one that owns it; the
        // snapshot comes from the same object.
        CIMHandle<CIM_Fan> fan(std::make_unique<CIM_Fan>(getFan(cursor)));
        return makeFanInfo(fan->snapshot(), fan);
    });
}

}  // namespace pelk
