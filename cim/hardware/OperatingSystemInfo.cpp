// Operating-system records.
#include "cim/hardware/OperatingSystemInfo.h"

namespace pelk {

// Copies each operating-system snapshot unchanged into its display record; the collector walks the
// enumeration and hands each instance's snapshot to makeOperatingSystemInfo, which adds no field.
OperatingSystemInfo makeOperatingSystemInfo(const CIM_OperatingSystemSnapshot& snapshot)
{
    OperatingSystemInfo info;
    static_cast<CIM_OperatingSystemSnapshot&>(info) = snapshot;
    return info;
}

std::optional<std::vector<OperatingSystemInfo>> collectOperatingSystemInfo(IClient* client)
{
    return collectClassRecords<CIM_OperatingSystem>(client, [](const CIMEnumerationCursor& cursor) {
        return makeOperatingSystemInfo(getOperatingSystem(cursor).snapshot());
    });
}

}  // namespace pelk
