// Record log and log entry records.
#include "cim/profiles/RecordLogInfo.h"

namespace pelk {

// Copies a snapshot into the inherited part of a new record, which is all the record has; the
// collect functions apply the same make functions at each cursor position, so listed records equal
// ones made singly.
RecordLogInfo makeRecordLogInfo(const CIM_RecordLogSnapshot& snapshot)
{
    RecordLogInfo info;
    static_cast<CIM_RecordLogSnapshot&>(info) = snapshot;
    return info;
}

LogEntryInfo makeLogEntryInfo(const CIM_LogEntrySnapshot& snapshot)
{
    LogEntryInfo info;
    // The cast selects the base's assignment, as the record type has none that takes a snapshot.
    static_cast<CIM_LogEntrySnapshot&>(info) = snapshot;
    return info;
}

std::optional<std::vector<RecordLogInfo>> collectRecordLogInfo(IClient* client)
{
    return collectClassRecords<CIM_RecordLog>(client, [](const CIMEnumerationCursor& cursor) {
        return makeRecordLogInfo(getRecordLog(cursor).snapshot());
    });
}

std::optional<std::vector<LogEntryInfo>> collectLogEntryInfo(IClient* client)
{
    return collectClassRecords<CIM_LogEntry>(client, [](const CIMEnumerationCursor& cursor) {
        return makeLogEntryInfo(getLogEntry(cursor).snapshot());
    });
}

}  // namespace pelk
