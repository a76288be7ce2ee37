// The "sensor" target: one sensor of the managed system, reached from the
// root, below a processor or below a computer system. Shows the sensor, reads
// its current value, sets one of its thresholds and subscribes this
// program's event listener to the alerts of the sensor's system.
#pragma once

#include "cim/hardware/Sensor.h"
#include "cim/hardware/classes/CIM_Processor.h"
#include "commands/SubTargetWalk.h"
#include "commands/TargetJsonIo.h"
#include "commands/TargetStep.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vantrel {

class CSensorJsonIo : public CTargetJsonIo {
public:
    explicit CSensorJsonIo(const pelk::CSensor& sensor) : sensor_(sensor) {}
    // show; reading; setthreshold <kind> <value>; eventsubscribe <mode> <expiration> <heartbeat>.
    int executeThis() override;

private:
    int show();
    int reading();
    int setThreshold(const std::vector<std::string>& words);
    int eventSubscribe(const std::vector<std::string>& words);

    pelk::CSensor sensor_;
};

// Every sensor the cursor gives, or the one at `index` (-2: every one).
std::vector<pelk::CSensor> collectSensors(const CCmdOption& options, pelk::CIMEnumerationCursor cursor,
                                          std::int32_t index);

// The root's open step of a sensor path word and its "enumerate sensor".
int openSensorTarget(const TargetStep& step);
int enumerateSensors(TargetType type);

// The open step of a sensor word below `processor` (which must outlive it):
// the sensors associated with the processor.
SubTargetOpen sensorBelowProcessor(const pelk::CIMHandle<pelk::CIM_Processor>& processor);

}  // namespace vantrel
