// The "logentry" target: one entry of a record log of the managed system,
// shown with the platform message text its record data names. Entries are
// picked from the flat list of every log's entries.
#pragma once

#include "cim/profiles/classes/CIM_LogEntry.h"
#include "commands/InstanceTarget.h"
#include "commands/TargetStep.h"
#include "commands/system/LogEntryRecord.h"

namespace vantrel {

class CLogEntryJsonIo : public CInstanceTargetJsonIo<pelk::CIM_LogEntry> {
public:
    using WithInstance::WithInstance;
    // show.
    int executeThis() override;
    // The record of the held entry with the given instance number.
    LogEntry_Dispatcher fillRecord(std::int32_t instanceNumber) const;
};

// The root's open step of a logentry path word and its "enumerate logentry".
int openLogEntryTarget(const TargetStep& step);
int enumerateLogEntries(TargetType type);

}  // namespace vantrel
