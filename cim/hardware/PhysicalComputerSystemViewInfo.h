// The record the physical computer system view is shown by: its snapshot with
// the decimal texts of its numeric arrays (sensor readings, thresholds and
// unit modifiers as signed numbers, log record counts as unsigned ones). No
// reading is scaled by its unit modifier.
#pragma once

#include "cim/hardware/classes/CIM_PhysicalComputerSystemView.h"

#include <optional>
#include <string>
#include <vector>

namespace pelk {

struct PhysicalComputerSystemViewInfo : CIM_PhysicalComputerSystemViewSnapshot {
    // One decimal text per element; absent with the array.
    std::optional<std::vector<std::string>> NumericSensorUnitModifierTexts;
    std::optional<std::vector<std::string>> NumericSensorCurrentReadingTexts;
    std::optional<std::vector<std::string>> NumericSensorUpperThresholdNonCriticalTexts;
    std::optional<std::vector<std::string>> NumericSensorUpperThresholdCriticalTexts;
    std::optional<std::vector<std::string>> NumericSensorUpperThresholdFatalTexts;
    std::optional<std::vector<std::string>> NumericSensorLowerThresholdCriticalTexts;
    std::optional<std::vector<std::string>> NumericSensorLowerThresholdFatalTexts;
    std::optional<std::vector<std::string>> NumericSensorLowerThresholdNonCriticalTexts;
    std::optional<std::vector<std::string>> LogMaxNumberOfRecordsTexts;
    std::optional<std::vector<std::string>> LogCurrentNumberOfRecordsTexts;
};

PhysicalComputerSystemViewInfo makePhysicalComputerSystemViewInfo(
    const CIM_PhysicalComputerSystemViewSnapshot& snapshot);

// One record per view instance, in enumeration order; nothing when the
// enumeration gives no result. Errors while it is walked pass.
std::optional<std::vector<PhysicalComputerSystemViewInfo>> collectPhysicalComputerSystemViewInfo(IClient* client);

}  // namespace pelk
