// The record the operating system of a managed system is shown by: its
// snapshot, with the OSType text and the state and status texts.
#pragma once

#include "cim/hardware/classes/CIM_OperatingSystem.h"

#include <optional>
#include <vector>

namespace pelk {

struct OperatingSystemInfo : CIM_OperatingSystemSnapshot {};

OperatingSystemInfo makeOperatingSystemInfo(const CIM_OperatingSystemSnapshot& snapshot);

// One record per operating system, in enumeration order; nothing when the
// enumeration gives no result. Errors while it is walked pass.
std::optional<std::vector<OperatingSystemInfo>> collectOperatingSystemInfo(IClient* client);

}  // namespace pelk
