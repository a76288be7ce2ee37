// The two sensor passes.
#include "cim/hardware/SensorCollection.h"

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
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

void appendNumericSensorInfos(std::vector<NumericSensorInfo>& list, CIMEnumerationCursor cursor)
{
    for (; !cursor.isEnd(); cursor.next()) {
        const CSensor sensor(getSensor(cursor));
        auto numeric = CNumericSensor::tryCreate(sensor);
        if (!numeric) {
            continue;
        }
        list.push_back(numeric->getNumericSensorInfo());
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
    if (collectSensorSnapshots(list, *client) && list.empty()) {
        collectInteropSensorSnapshots(*client, list);
    }
    return list;
}

}  // namespace pelk
