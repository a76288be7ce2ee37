// The output record of one physical computer system view: its JSON members
// and its text block. "enumerate physicalcomputersystemview" and the target's
// "show" both fill it. Every number keeps the full width the view declares
// for it (memory block counts and the power limit are unsigned 64-bit).
#pragma once

#include "cim/hardware/PhysicalComputerSystemViewInfo.h"
#include "commands/TargetRecord.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vantrel {

using OptionalNumber = std::optional<std::uint64_t>;

class PhysicalComputerSystemView_Dispatcher : public TargetRecord {
public:
    void toJson(Json::Value& out) const override;
    void print(bool verbose) const override;

    std::string name;
    // Texts: the instance's value, "N/A" when absent, empty for an unnamed code.
    std::string instanceId, enabledState, requestedState, healthState, fruInfoSupported, tag, manufacturer, model,
        sku, serialNumber, version, partNumber, powerUtilizationMode, processorFamily, currentBIOSVersionString,
        currentManagementFirmwareElementName, currentManagementFirmwareVersionString, osType, osVersion,
        osEnabledState;
    OptionalNumber powerAllocationLimit;
    OptionalNumber memoryBlockSize, memoryNumberOfBlocks, memoryConsumableBlocks;
    OptionalNumber processorCurrentClockSpeed, processorMaxClockSpeed;
    OptionalNumber currentBIOSMajorVersion, currentBIOSMinorVersion, currentBIOSRevisionNumber,
        currentBIOSBuildNumber;
    OptionalNumber currentManagementFirmwareMajorVersion, currentManagementFirmwareMinorVersion,
        currentManagementFirmwareRevisionNumber, currentManagementFirmwareBuildNumber;
    OptionalNumber oneTimeBootSource, numberOfProcessors, numberOfProcessorCores, numberOfProcessorThreads;
    // Lists: texts of codes, strings, or numbers in decimal; absent with the property.
    OptionalList operationalStatus, powerUtilizationModesSupported;
    OptionalList numericSensorElementName, numericSensorEnabledState, numericSensorHealthState,
        numericSensorCurrentState, numericSensorPrimaryStatus, numericSensorBaseUnits, numericSensorUnitModifier,
        numericSensorRateUnits, numericSensorCurrentReading, numericSensorSensorType,
        numericSensorOtherSensorTypeDescription, numericSensorUpperThresholdNonCritical,
        numericSensorUpperThresholdCritical, numericSensorUpperThresholdFatal, numericSensorContext,
        numericSensorLowerThresholdCritical, numericSensorLowerThresholdFatal,
        numericSensorLowerThresholdNonCritical;
    OptionalList logInstanceId, logMaxNumberOfRecords, logCurrentNumberOfRecords, logOverWritePolicy, logState;
    OptionalList structuredBootString, persistentBootConfigOrder;
    OptionalList dedicated, identifyingDescriptions, otherDedicatedDescriptions, otherIdentifyingInfo;

private:
    void printRows(bool verbose) const;
    void printLists(bool verbose) const;
};

PhysicalComputerSystemView_Dispatcher makePhysicalComputerSystemViewDispatcher(
    const pelk::PhysicalComputerSystemViewInfo& info, std::int32_t instanceNumber);

}  // namespace vantrel
