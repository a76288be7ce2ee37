// Platform watchdog records.
#include "cim/hardware/PlatformWatchdogInfo.h"

namespace pelk {

// Builds one record per enumerated watchdog by copying its snapshot into a derived type that adds
// no fields, so the record holds nothing beyond the snapshot.
PlatformWatchdogServiceInfo makePlatformWatchdogServiceInfo(const CIM_PlatformWatchdogServiceSnapshot& snapshot)
{
    PlatformWatchdogServiceInfo info;
    // The base reference is needed because a snapshot cannot be assigned directly to the derived
    // record.
    static_cast<CIM_PlatformWatchdogServiceSnapshot&>(info) = snapshot;
    return info;
}

std::optional<std::vector<PlatformWatchdogServiceInfo>> collectPlatformWatchdogServiceInfo(IClient* client)
{
    return collectClassRecords<CIM_PlatformWatchdogService>(client, [](const CIMEnumerationCursor& cursor) {
        return makePlatformWatchdogServiceInfo(getPlatformWatchdogService(cursor).snapshot());
    });
}

}  // namespace pelk
