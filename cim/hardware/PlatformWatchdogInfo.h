// The record a platform watchdog is shown by: its snapshot, with the texts
// of what it monitors, of its action on expiration and of its states.
#pragma once

#include "cim/hardware/classes/CIM_PlatformWatchdogService.h"

#include <optional>
#include <vector>

namespace pelk {

struct PlatformWatchdogServiceInfo : CIM_PlatformWatchdogServiceSnapshot {};

PlatformWatchdogServiceInfo makePlatformWatchdogServiceInfo(const CIM_PlatformWatchdogServiceSnapshot& snapshot);

// One record per watchdog, in enumeration order; nothing when the
// enumeration gives no result. Errors while it is walked pass.
std::optional<std::vector<PlatformWatchdogServiceInfo>> collectPlatformWatchdogServiceInfo(IClient* client);

}  // namespace pelk
