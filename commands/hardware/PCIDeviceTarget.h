// The "pcidevice" target: one PCI function of the managed system.
#pragma once

#include "cim/hardware/classes/CIM_PCIDevice.h"
#include "commands/InstanceTarget.h"
#include "commands/TargetStep.h"

namespace vantrel {

class CPCIDeviceJsonIo : public CInstanceTargetJsonIo<pelk::CIM_PCIDevice> {
public:
    using WithInstance::WithInstance;
    // show (any case).
    int executeThis() override;
};

// The root's open step of a pcidevice path word and its "enumerate pcidevice".
int openPCIDeviceTarget(const TargetStep& step);
int enumeratePCIDevices(TargetType type);

}  // namespace vantrel
