// The record a power supply is shown by: its snapshot with the texts of its
// phase wiring and its hour counts.
#pragma once

#include "cim/hardware/classes/CIM_PowerSupply.h"

#include <optional>
#include <string>
#include <vector>

namespace pelk {

struct PowerSupplyInfo : CIM_PowerSupplySnapshot {
    // One text per NominalPhaseWiring code; absent with the list.
    std::optional<std::vector<std::string>> NominalPhaseWiringTexts;
    // "<n> hours"; absent with their counts.
    std::optional<std::string> PowerOnHoursText;
    std::optional<std::string> TotalPowerOnHoursText;
};

PowerSupplyInfo makePowerSupplyInfo(const CIM_PowerSupplySnapshot& snapshot);

// One record per power supply, in enumeration order; nothing when the
// enumeration gives no result. Errors while it is walked pass.
std::optional<std::vector<PowerSupplyInfo>> collectPowerSupplyInfo(IClient* client);

}  // namespace pelk
