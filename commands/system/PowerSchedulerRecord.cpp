// The power schedule record.
#include "commands/system/PowerSchedulerRecord.h"

#include "commands/system/TextOutput.h"

#include <iostream>

namespace vantrel {

void PeriodicRecurrence::toJson(Json::Value& out) const
{
    setTextMembers(out, {{"InstanceID", instanceId}, {"ElementName", elementName}, {"Name", name}});
}

void PeriodicRecurrence::print(bool verbose) const
{
    std::cout << "\nPeriodic Recurrence:\n";
    printProperties({{"    Instance ID", instanceId}, {"    Element Name", elementName}, {"    Name", name}},
                    kRecordLabelWidth, verbose);
}

void PowerScheduler_Dispatcher::toJson(Json::Value& out) const
{
    writeIdentity(out);
    setTextMembers(out, {{"ElementName", elementName},
                         {"Name", name},
                         {"SystemCreationClassName", systemCreationClassName},
                         {"SystemName", systemName},
                         {"CreationClassName", creationClassName},
                         {"Datetime", datetime},
                         {"InstanceID", instanceId}});
    if (hasPeriodic) {
        Json::Value recurrence(Json::objectValue);
        periodic.toJson(recurrence);
        out["Periodic"] = recurrence;
    }
}

void PowerScheduler_Dispatcher::print(bool verbose) const
{
    std::cout << "\nPower Scheduler Instance " << instanceNumber << "\n";
    printProperties({{"Element Name", elementName},
                     {"Name", name},
                     {"System Creation ClassName", systemCreationClassName},
                     {"System Name", systemName},
                     {"Creation Class Name", creationClassName},
                     {"Date time", datetime},
                     {"Instance ID", instanceId}},
                    kRecordLabelWidth, verbose);
    if (hasPeriodic) {
        periodic.print(verbose);
    }
}

PowerScheduler_Dispatcher makePowerSchedulerDispatcher(const pelk::PowerScheduleInfo& info,
                                                       std::int32_t instanceNumber)
{
    PowerScheduler_Dispatcher record;
    record.setIdentity(instanceNumber, "/DASH/v1/PowerSchedulerCollection/PowerScheduler",
                       "#PowerScheduler.v1_0_0.PowerScheduler");
    record.elementName = valueOrNA(info.ElementName);
    record.name = valueOrNA(info.Name);
    record.systemCreationClassName = valueOrNA(info.SystemCreationClassName);
    record.systemName = valueOrNA(info.SystemName);
    record.creationClassName = valueOrNA(info.CreationClassName);
    record.datetime = valueOrNA(info.Datetime);
    record.instanceId = valueOrNA(info.InstanceID);
    if (info.Periodic) {
        record.hasPeriodic = true;
        record.periodic.instanceId = valueOrNA(info.Periodic->InstanceID);
        record.periodic.elementName = valueOrNA(info.Periodic->ElementName);
        record.periodic.name = valueOrNA(info.Periodic->Name);
    }
    return record;
}

}  // namespace vantrel
