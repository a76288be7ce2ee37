// The records a record log and a log entry are shown by, and the listings of
// every record log and every log entry. Both classes are only read: entries
// are enumerated as one flat class, not walked from their log.
#pragma once

#include "cim/profiles/classes/CIM_LogEntry.h"
#include "cim/profiles/classes/CIM_RecordLog.h"

#include <optional>
#include <vector>

namespace pelk {

// The log's snapshot: its values and their texts.
struct RecordLogInfo : CIM_RecordLogSnapshot {};
// The entry's snapshot: its values and the severity text.
struct LogEntryInfo : CIM_LogEntrySnapshot {};

RecordLogInfo makeRecordLogInfo(const CIM_RecordLogSnapshot& snapshot);
LogEntryInfo makeLogEntryInfo(const CIM_LogEntrySnapshot& snapshot);

// One record per instance, in enumeration order; nothing when the
// enumeration request fails, an empty list for a class without instances.
// A CIM error while fetching further instances passes to the caller.
std::optional<std::vector<RecordLogInfo>> collectRecordLogInfo(IClient* client);
std::optional<std::vector<LogEntryInfo>> collectLogEntryInfo(IClient* client);

}  // namespace pelk
