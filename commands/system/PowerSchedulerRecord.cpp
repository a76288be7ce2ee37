// The power schedule record.
#include "commands/system/PowerSchedulerRecord.h"

#include "cim/services/PowerValueMaps.h"
#include "commands/TextOutput.h"

#include <charconv>
#include <cstdint>
#include <iostream>

namespace vantrel {

namespace {

// A code is shown with its power state, as the power words list the states,
// so the number that "update" takes stays visible.
std::string scheduledOperationText(const pelk::OptionalText& operation)
{
    // An absent operation gets the same placeholder as the record's other absent fields.
    if (!operation) {
        return valueOrNA(operation);
    }
    const std::string& text = *operation;
    std::uint16_t code = 0;
    // Only a text that is a 16-bit number from its first to its last character counts as a code.
    // "8" becomes "8 - " and its state text, while "8x" stops early and "70000" is out of range,
    // so both are returned as they came.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), code);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return text;
    }
    return text + " - " + pelk::powerStateText(code);
}

}  // namespace

// Writes no identity of its own, because the recurrence is nested inside the schedule's object.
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

// Writes the identity set by setIdentity first and then the schedule's fields into the same
// object, so `out` ends up holding both.
void PowerScheduler_Dispatcher::toJson(Json::Value& out) const
{
    writeIdentity(out);
    setTextMembers(out, {{"ElementName", elementName},
                         {"Name", name},
                         {"SystemCreationClassName", systemCreationClassName},
                         {"SystemName", systemName},
                         {"CreationClassName", creationClassName},
                         {"Datetime", datetime},
                         {"InstanceID", instanceId},
                         {"PowerOperation", powerOperation}});
    // The "Periodic" key exists only for a schedule with a recurrence; a reader of the JSON must
    // expect it to be missing, not null.
    if (hasPeriodic) {
        Json::Value recurrence(Json::objectValue);
        periodic.toJson(recurrence);
        out["Periodic"] = recurrence;
    }
}

// Prints the schedule under its instance number, with the recurrence as an indented block after
// it. The labels differ from the JSON keys, for example "Date time" against "Datetime", so a
// renamed field has to be changed in both methods.
void PowerScheduler_Dispatcher::print(bool verbose) const
{
    std::cout << "\nPower Scheduler Instance " << instanceNumber << "\n";
    printProperties({{"Element Name", elementName},
                     {"Name", name},
                     {"System Creation ClassName", systemCreationClassName},
                     {"System Name", systemName},
                     {"Creation Class Name", creationClassName},
                     {"Date time", datetime},
                     {"Instance ID", instanceId},
                     {"Power Operation", powerOperation}},
                    kRecordLabelWidth, verbose);
    if (hasPeriodic) {
        periodic.print(verbose);
    }
}

// Fills the record from the read information. Absent values are replaced here by valueOrNA, so
// toJson and print can write plain strings without checking for missing ones.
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
    record.powerOperation = scheduledOperationText(info.PowerOperation);
    // The flag and the recurrence's fields are set together; without the flag both outputs skip
    // the recurrence, whatever its fields hold.
    if (info.Periodic) {
        record.hasPeriodic = true;
        record.periodic.instanceId = valueOrNA(info.Periodic->InstanceID);
        record.periodic.elementName = valueOrNA(info.Periodic->ElementName);
        record.periodic.name = valueOrNA(info.Periodic->Name);
    }
    return record;
}

}  // namespace vantrel
