// The output record of one log entry: its JSON members and its text block.
// "enumerate logentry" and the logentry target's "show" both fill it.
#pragma once

#include "cim/profiles/RecordLogInfo.h"
#include "commands/TargetRecord.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vantrel {

class LogEntry_Dispatcher : public TargetRecord {
public:
    void toJson(Json::Value& out) const override;
    void print(bool verbose) const override;

    std::string name;
    // The CIM datetime text; shown in its display form.
    std::string creationTimeStamp;
    // "<LogName> Entry <RecordID>".
    std::string elementName;
    std::string instanceId;
    std::string logInstanceId;
    std::string logName;
    std::string messageId;
    std::string owingEntity;
    std::string recordId;
    std::string recordFormat;
    std::string recordData;
    // The platform message text of the record data, "N/A" without one.
    std::string recordDataValue;
    OptionalList messageArguments;
    std::optional<std::string> perceivedSeverity;
};

// The record of one entry; `recordDataValue` becomes "RecordDataValue".
LogEntry_Dispatcher makeLogEntryDispatcher(const pelk::LogEntryInfo& info, std::int32_t instanceNumber,
                                           const std::string& recordDataValue);

}  // namespace vantrel
