// The PCI device target.
#include "commands/hardware/PCIDeviceTarget.h"

#include "cim/hardware/PCIDeviceInfo.h"
#include "commands/InstanceCollectors.h"
#include "commands/ShowOnlyTarget.h"
#include "commands/hardware/PCIDeviceRecord.h"
#include "help/Help.h"

namespace vantrel {

// Connects the PCI device class to the shared target machinery. Opening a path word enumerates the
// class and collects the instances chosen by the index. Enumerating and showing both build their
// output with makePCIDeviceDispatcher, so a device looks the same either way.
int openPCIDeviceTarget(const TargetStep& step)
{
    return openTarget<CPCIDeviceJsonIo>(
        step, &pelk::CIM_PCIDevice::enumerate,
        [](const CCmdOption& options, pelk::CIMEnumerationCursor cursor, std::int32_t index) {
            return collectClassInstances<pelk::CIM_PCIDevice>(options, std::move(cursor), index);
        });
}

int enumeratePCIDevices(TargetType type)
{
    return enumerateInstances<pelk::collectPCIDeviceInfo, makePCIDeviceDispatcher>(type);
}

int CPCIDeviceJsonIo::executeThis()
{
    // The property set is built inside the callback, so the snapshot is taken only when that
    // callback runs.
    return runShowOnlyWords(jsonOutput_, printPCIDeviceHelp, [this] {
        const pelk::PCIDeviceInfo info = pelk::makePCIDeviceInfo(instance_->snapshot());
        return showRecord(makePCIDeviceDispatcher(info, openedInstanceNumber()), jsonOutput_);
    });
}

}  // namespace vantrel
