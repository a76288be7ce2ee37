// The two sensor passes.
#include "cim/hardware/SensorCollection.h"

#include "cim/core/SecondaryRead.h"
#include "cim/hardware/Sensor.h"
#include "cim/hardware/classes/CIM_Sensor.h"

#include <exception>

namespace pelk {

namespace {

template <class Walk>
bool runPass(Walk walk)
{
    try {
        walk();
        return true;
    } catch (const std::exception& error) {
        // Only a namespace without the class sends the walk on to the next
        // one; a walk that failed is not an empty list.
        rethrowUnlessAbsent(error);
        return false;
    }
}

}  // namespace

void appendNumericSensorInfos(std::vector<NumericSensorInfo>& list, CIMEnumerationCursor cursor)
{
    for (; !cursor.isEnd(); cursor.next()) {
        const CSensor sensor(getSensor(cursor));
        list.push_back(CNumericSensor::create(sensor).getNumericSensorInfo());
    }
}

bool collectSensorSnapshots(std::vector<NumericSensorInfo>& list, IClient& client)
{
    return runPass([&] { appendNumericSensorInfos(list, CIM_Sensor::enumerate(&client)); });
}

bool collectInteropSensorSnapshots(IClient& client, std::vector<NumericSensorInfo>& list)
{
    return runPass([&] {
        CCIMObjectPath path(client.getInteropNamespace(), CIM_Sensor::cimClassName);
        appendNumericSensorInfos(list, CIM_Sensor::enumerateInstances(&client, {}, std::move(path)));
    });
}

std::optional<std::vector<NumericSensorInfo>> collectSensorInfo(IClient* client)
{
    std::vector<NumericSensorInfo> list;
    const bool read = collectSensorSnapshots(list, *client);
    // A failed exchange is no namespace without sensors: nothing stands in
    // for its reply.
    if (read && !readsCutShort() && list.empty()) {
        collectInteropSensorSnapshots(*client, list);
    }
    return list;
}

}  // namespace pelk
