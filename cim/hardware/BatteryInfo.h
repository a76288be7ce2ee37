// The record a battery is shown by: its snapshot with the unit texts of its
// run time, charge and voltage and its hour counts. Capacities, the other
// times and the counts stay bare numbers.
#pragma once

#include "cim/hardware/classes/CIM_Battery.h"

#include <optional>
#include <string>
#include <vector>

namespace pelk {

struct BatteryInfo : CIM_BatterySnapshot {
    // "<n> min", "<n>%", "<n> mV"; absent with their values.
    std::optional<std::string> EstimatedRunTimeText;
    std::optional<std::string> EstimatedChargeRemainingText;
    std::optional<std::string> DesignVoltageText;
    // "<n> hours"; absent with their counts.
    std::optional<std::string> PowerOnHoursText;
    std::optional<std::string> TotalPowerOnHoursText;
};

// The charging status stays as the battery reports it, whatever its
// BatteryStatus: an "Unknown" status says nothing about charging.
BatteryInfo makeBatteryInfo(const CIM_BatterySnapshot& snapshot);

// One record per battery, in enumeration order; nothing when the
// enumeration gives no result. Errors while it is walked pass.
std::optional<std::vector<BatteryInfo>> collectBatteryInfo(IClient* client);

}  // namespace pelk
