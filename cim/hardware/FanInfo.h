// The record a fan is shown by: its snapshot with the yes/no and RPM texts,
// the hour texts and, when the fan object is at hand, the current speed of
// its tachometer.
#pragma once

#include "cim/core/CIMHandle.h"
#include "cim/hardware/classes/CIM_Fan.h"

#include <optional>
#include <string>
#include <vector>

namespace pelk {

struct FanInfo : CIM_FanSnapshot {
    // "Yes"/"No"; absent with the flag.
    std::optional<std::string> VariableSpeedText;
    // "<n> RPM"; absent with DesiredSpeed.
    std::optional<std::string> DesiredSpeedText;
    std::optional<std::string> ActiveCoolingText;
    // "<n> hours"; absent with their counts.
    std::optional<std::string> PowerOnHoursText;
    std::optional<std::string> TotalPowerOnHoursText;
    // The tachometer's reading (FanSpeedReading.h); absent without a fan
    // object or without a value.
    std::optional<std::string> SpeedReading;
};

// The record of a snapshot alone: no speed, no request.
FanInfo makeFanInfo(const CIM_FanSnapshot& snapshot);
// The record with the speed of the fan's tachometer (requests of the walk).
FanInfo makeFanInfo(const CIM_FanSnapshot& snapshot, const CIMHandle<CIM_Fan>& fan);

// One record per fan with its speed, in enumeration order; nothing when the
// fan enumeration gives no result. A fan whose speed cannot be read keeps
// its other fields; errors of the fan enumeration itself pass.
std::optional<std::vector<FanInfo>> collectFanInfo(IClient* client);

}  // namespace pelk
