// The output record of one power schedule of the maker's power scheduler,
// with its periodic recurrence when the schedule has one.
#pragma once

#include "cim/profiles/MakerRecords.h"
#include "commands/TargetRecord.h"

#include <cstdint>
#include <string>

namespace vantrel {

class PeriodicRecurrence : public IJsonSerializable {
public:
    void toJson(Json::Value& out) const override;
    bool fromJson(const Json::Value&) override { return true; }
    void print(bool verbose) const override;

    std::string instanceId;
    std::string elementName;
    std::string name;
};

class PowerScheduler_Dispatcher : public TargetRecord {
public:
    void toJson(Json::Value& out) const override;
    void print(bool verbose) const override;

    std::string elementName;
    std::string name;
    std::string systemCreationClassName;
    std::string systemName;
    std::string creationClassName;
    std::string datetime;
    std::string instanceId;
    // "<code> - <power state>" for a code, the firmware's text otherwise.
    std::string powerOperation;
    bool hasPeriodic = false;
    PeriodicRecurrence periodic;
};

PowerScheduler_Dispatcher makePowerSchedulerDispatcher(const pelk::PowerScheduleInfo& info,
                                                       std::int32_t instanceNumber);

}  // namespace vantrel
