// The sensor list of a managed system: one NumericSensorInfo per CIM_Sensor,
// from the implementation namespace, or from the interop namespace when the
// first holds none (systems differ in where they publish their sensors).
#pragma once

#include "cim/core/CIMEnumerationCursor.h"
#include "cim/hardware/SensorInfo.h"
#include "wsman/IClient.h"

#include <optional>
#include <vector>

namespace pelk {

// One record per sensor of the cursor, each read again as a numeric sensor
// (one GetInstance); a sensor that cannot be is skipped. Errors of the walk pass.
void appendNumericSensorInfos(std::vector<NumericSensorInfo>& list, CIMEnumerationCursor cursor);

// The walk over the client's namespace / interop namespace. False when a
// std::exception ended it; what was appended before stays.
bool collectSensorSnapshots(std::vector<NumericSensorInfo>& list, IClient& client);
bool collectInteropSensorSnapshots(IClient& client, std::vector<NumericSensorInfo>& list);

// Both passes in their order: the interop namespace is asked only when the
// first pass succeeded and found nothing. Always a list (possibly empty).
std::optional<std::vector<NumericSensorInfo>> collectSensorInfo(IClient* client);

}  // namespace pelk
