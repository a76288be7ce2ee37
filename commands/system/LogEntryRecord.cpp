// The output record of one log entry.
#include "commands/system/LogEntryRecord.h"

#include "commands/TextOutput.h"
#include "wsman/CIMDateTime.h"
#include "wsman/PelkError.h"

#include <iostream>

namespace vantrel {

namespace {

// Turns the data of one log entry into a record and writes that record as JSON or as an aligned
// text block. makeLogEntryDispatcher fills the fields once, putting "N/A" in most places where a
// value is absent, and toJson and print then only read them. Severity and message arguments stay
// optional in the record, so their absence is dealt with at output. This width pads the labels of
// the whole block, including the two properties printed separately.
constexpr int kLogEntryLabelWidth = 30;

// The stored CIM datetime text as the user reads it; "N/A", an empty text
// and a text that is no CIM datetime stay as they are.
std::string displayTimeStamp(const std::string& text)
{
    if (text.empty() || text == "N/A") {
        return text;
    }
    try {
        return pelk::CCIMDateTime(text).toDisplayString();
    } catch (const pelk::ECIMError&) {
        return text;
    }
}

}  // namespace

// The creation time goes out as the stored CIM text here, whereas print converts it for display.
// Name and RecordDataValue appear only in this form, not in the text block.
void LogEntry_Dispatcher::toJson(Json::Value& out) const
{
    writeIdentity(out);
    setTextMembers(out, {{"Name", name},
                         {"CreationTimeStamp", creationTimeStamp},
                         {"ElementName", elementName},
                         {"InstanceID", instanceId},
                         {"LogInstanceID", logInstanceId},
                         {"LogName", logName}});
    writeOptionalList(out, "MessageArguments", messageArguments);
    setTextMembers(out, {{"MessageID", messageId}, {"OwingEntity", owingEntity}});
    out["PerceivedSeverity"] = perceivedSeverity.value_or("N/A");
    setTextMembers(out, {{"RecordID", recordId},
                         {"RecordFormat", recordFormat},
                         {"RecordData", recordData},
                         {"RecordDataValue", recordDataValue}});
}

void LogEntry_Dispatcher::print(bool verbose) const
{
    std::cout << "\nLogEntry Instance " << instanceNumber << "\n";
    printProperties({{"Creation Time Stamp", displayTimeStamp(creationTimeStamp)},
                     {"Element Name", elementName},
                     {"Instance ID", instanceId},
                     {"Log InstanceID", logInstanceId},
                     {"Log Name", logName},
                     {"Message ID", messageId},
                     {"Owing Entity", owingEntity},
                     {"Record ID", recordId},
                     {"Record Format", recordFormat},
                     {"Record Data", recordData}},
                    kLogEntryLabelWidth, verbose);
    // The helper is told whether the list exists and also gets a one-item "N/A" list to stand in
    // for an absent one.
    printListProperty("Message Arguments", kLogEntryLabelWidth, messageArguments.has_value(),
                      messageArguments.value_or(std::vector<std::string>{"N/A"}), verbose);
    // Written straight to the stream, so verbose has no influence on this line; std::endl also
    // flushes the finished block.
    std::cout << padRight("Perceived Severity", kLogEntryLabelWidth) << ": " << perceivedSeverity.value_or("N/A")
              << std::endl;
}

LogEntry_Dispatcher makeLogEntryDispatcher(const pelk::LogEntryInfo& info, std::int32_t instanceNumber,
                                           const std::string& recordDataValue)
{
    LogEntry_Dispatcher record;
    record.setIdentity(instanceNumber, "/DASH/v1/LogEntryCollection/LogEntry", "#LogEntry.v1_0_0.LogEntry");
    record.name = "LogEntry";
    record.creationTimeStamp = info.CreationTimeStamp ? info.CreationTimeStamp->toString() : "N/A";
    // Needs both parts: log name "System" with record ID "12" gives "System Entry 12", but if
    // either is absent the whole name is "N/A", even though the other still fills its own field.
    record.elementName = info.LogName && info.RecordID ? *info.LogName + " Entry " + *info.RecordID : "N/A";
    record.instanceId = valueOrNA(info.InstanceID);
    record.logInstanceId = valueOrNA(info.LogInstanceID);
    record.logName = valueOrNA(info.LogName);
    record.messageId = valueOrNA(info.MessageID);
    record.owingEntity = valueOrNA(info.OwningEntity);
    record.recordId = valueOrNA(info.RecordID);
    // Copied without a fallback, because toJson and print each supply "N/A" themselves.
    record.perceivedSeverity = info.PerceivedSeverityText;
    record.messageArguments = info.MessageArguments;
    record.recordFormat = valueOrNA(info.RecordFormat);
    record.recordData = valueOrNA(info.RecordData);
    record.recordDataValue = recordDataValue;
    return record;
}

}  // namespace vantrel
