// PCI device records.
#include "cim/hardware/PCIDeviceInfo.h"

namespace pelk {

// Copies a PCI device snapshot into its display record and drops two of its texts, for one device
// or for each enumerated one.
PCIDeviceInfo makePCIDeviceInfo(const CIM_PCIDeviceSnapshot& snapshot)
{
    PCIDeviceInfo info;
    static_cast<CIM_PCIDeviceSnapshot&>(info) = snapshot;
    // Has to follow the assignment above, which would bring both texts back.
    info.ClassCodeText.reset();
    info.InterruptPinText.reset();
    return info;
}

std::optional<std::vector<PCIDeviceInfo>> collectPCIDeviceInfo(IClient* client)
{
    return collectClassRecords<CIM_PCIDevice>(client, [](const CIMEnumerationCursor& cursor) {
        return makePCIDeviceInfo(getPCIDevice(cursor).snapshot());
    });
}

}  // namespace pelk
