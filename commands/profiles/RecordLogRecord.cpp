// The output record of one record log.
#include "commands/profiles/RecordLogRecord.h"

#include "commands/TextFieldPrinting.h"
#include "commands/TextOutput.h"

#include <iostream>

namespace vantrel {

namespace {

// Copies a record log's info into an output record and writes that record as JSON or as aligned
// text rows. makeRecordLogDispatcher fills the texts through valueOrNA, so they are plain strings
// by the time they are written, while the counts and the status list stay optional. printLogRow
// depends on that: it recognises an absent text by the value "N/A".
constexpr int kRecordLogLabelWidth = 34;

// The log's own text rows show the value as it is, also an empty one; only
// an absent value is hidden, and only without verbose.
void printLogRow(const std::string& label, const std::string& value, bool verbose)
{
    // The test is on the text alone, so a log that really reports "N/A" is hidden in the same way
    // as an absent value.
    if (value == "N/A" && !verbose) {
        return;
    }
    std::cout << padRight(label, kRecordLogLabelWidth) << ": " << value << "\n";
}

}  // namespace

void RecordLog_Dispatcher::toJson(Json::Value& out) const
{
    writeIdentity(out);
    setTextMembers(out, {{"ElementName", elementName},
                         {"InstanceID", instanceId},
                         {"Name", name},
                         {"EnabledState", enabledState},
                         {"RequestedState", requestedState},
                         {"HealthState", healthState},
                         {"LogState", logState},
                         {"OverwritePolicy", overwritePolicy}});
    // The counts and the list are passed on as optionals, so an absent count is not mistaken for
    // 0.
    writeOptionalCount(out, "CurrentNumberOfRecords", currentNumberOfRecords);
    writeOptionalCount(out, "MaxNumberOfRecords", maxNumberOfRecords);
    writeOptionalList(out, "OperationalStatus", operationalStatus);
}

void RecordLog_Dispatcher::print(bool verbose) const
{
    std::cout << "\nRecord Log Instance " << instanceNumber << "\n";
    printLogRow("Element Name", elementName, verbose);
    printLogRow("Enabled State", enabledState, verbose);
    // Health State goes through the shared printField, not printLogRow, so the rule above for
    // empty and absent values does not govern this row.
    printField("Health State", kRecordLogLabelWidth, healthState, verbose);
    printLogRow("Instance ID", instanceId, verbose);
    printLogRow("Log State", logState, verbose);
    printLogRow("Name", name, verbose);
    printLogRow("Overwrite Policy", overwritePolicy, verbose);
    printLogRow("Requested State", requestedState, verbose);
    printUintField("Current Number Of Records", kRecordLogLabelWidth, currentNumberOfRecords, verbose);
    printUintField("Max Number Of Records", kRecordLogLabelWidth, maxNumberOfRecords, verbose);
    // An absent list and an empty one become the same here, and both are passed on as not present;
    // toJson hands over the optional itself and keeps them apart.
    const std::vector<std::string> statuses = operationalStatus.value_or(std::vector<std::string>{});
    printListProperty("Operational Status", kRecordLogLabelWidth, !statuses.empty(), statuses, verbose);
}

RecordLog_Dispatcher makeRecordLogDispatcher(const pelk::RecordLogInfo& info, std::int32_t instanceNumber)
{
    RecordLog_Dispatcher record;
    // The identity has to be set here: print takes the instance number for its heading from it,
    // and toJson writes it first.
    record.setIdentity(instanceNumber, "/DASH/v1/RecordLogCollection/RecordLog", "#RecordLog.v1_0_0.RecordLog");
    record.elementName = valueOrNA(info.ElementName);
    record.instanceId = valueOrNA(info.InstanceID);
    record.name = valueOrNA(info.Name);
    record.enabledState = valueOrNA(info.EnabledStateText);
    record.requestedState = valueOrNA(info.RequestedStateText);
    record.healthState = valueOrNA(info.HealthStateText);
    record.logState = valueOrNA(info.LogStateText);
    record.overwritePolicy = valueOrNA(info.OverwritePolicyText);
    record.operationalStatus = info.OperationalStatusTexts;
    record.currentNumberOfRecords = info.CurrentNumberOfRecords;
    record.maxNumberOfRecords = info.MaxNumberOfRecords;
    return record;
}

}  // namespace vantrel
