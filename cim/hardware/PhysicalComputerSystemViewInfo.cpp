// Physical computer system view records.
#include "cim/hardware/PhysicalComputerSystemViewInfo.h"

#include "cim/core/SnapshotTexts.h"

namespace pelk {

namespace {

// Turns each enumerated view instance into a record that holds the full snapshot plus decimal
// texts for its numeric arrays. The collector walks the class and hands each snapshot to the
// maker, which converts array by array through one template. The element type is deduced per
// array, so signed values keep their sign: readings of -5 and 230 become "-5" and "230".
template <class T>
std::optional<std::vector<std::string>> decimalTexts(const std::optional<std::vector<T>>& values)
{
    return mapValues(values, [](T value) { return std::to_string(value); });
}

}  // namespace

PhysicalComputerSystemViewInfo makePhysicalComputerSystemViewInfo(
    const CIM_PhysicalComputerSystemViewSnapshot& snapshot)
{
    PhysicalComputerSystemViewInfo info;
    // Assigning through the base reference fills the inherited snapshot part in one step and
    // leaves the added text fields alone.
    static_cast<CIM_PhysicalComputerSystemViewSnapshot&>(info) = snapshot;
    // Each text list has the length and order of its array, so a reading and its thresholds still
    // match by index.
    info.NumericSensorUnitModifierTexts = decimalTexts(snapshot.NumericSensorUnitModifier);
    info.NumericSensorCurrentReadingTexts = decimalTexts(snapshot.NumericSensorCurrentReading);
    info.NumericSensorUpperThresholdNonCriticalTexts = decimalTexts(snapshot.NumericSensorUpperThresholdNonCritical);
    info.NumericSensorUpperThresholdCriticalTexts = decimalTexts(snapshot.NumericSensorUpperThresholdCritical);
    info.NumericSensorUpperThresholdFatalTexts = decimalTexts(snapshot.NumericSensorUpperThresholdFatal);
    info.NumericSensorLowerThresholdCriticalTexts = decimalTexts(snapshot.NumericSensorLowerThresholdCritical);
    info.NumericSensorLowerThresholdFatalTexts = decimalTexts(snapshot.NumericSensorLowerThresholdFatal);
    info.NumericSensorLowerThresholdNonCriticalTexts = decimalTexts(snapshot.NumericSensorLowerThresholdNonCritical);
    info.LogMaxNumberOfRecordsTexts = decimalTexts(snapshot.LogMaxNumberOfRecords);
    info.LogCurrentNumberOfRecordsTexts = decimalTexts(snapshot.LogCurrentNumberOfRecords);
    return info;
}

// The walk and the no-result case belong to collectClassRecords; the lambda only converts the
// instance at the cursor.
std::optional<std::vector<PhysicalComputerSystemViewInfo>> collectPhysicalComputerSystemViewInfo(IClient* client)
{
    return collectClassRecords<CIM_PhysicalComputerSystemView>(client, [](const CIMEnumerationCursor& cursor) {
        return makePhysicalComputerSystemViewInfo(getPhysicalComputerSystemView(cursor).snapshot());
    });
}

}  // namespace pelk
