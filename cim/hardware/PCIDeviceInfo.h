// The record a PCI device is shown by: its snapshot without the class-code
// and interrupt-pin names, which the device's record shows as numbers.
#pragma once

#include "cim/hardware/classes/CIM_PCIDevice.h"

#include <optional>
#include <vector>

namespace pelk {

struct PCIDeviceInfo : CIM_PCIDeviceSnapshot {};

PCIDeviceInfo makePCIDeviceInfo(const CIM_PCIDeviceSnapshot& snapshot);

// One record per PCI device, in enumeration order; nothing when the
// enumeration gives no result. Errors while it is walked pass.
std::optional<std::vector<PCIDeviceInfo>> collectPCIDeviceInfo(IClient* client);

}  // namespace pelk
