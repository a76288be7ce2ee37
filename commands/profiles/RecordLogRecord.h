// The output record of one record log: its JSON members and its text block.
// "enumerate recordlog" and the recordlog target's "show" both fill it.
#pragma once

#include "cim/profiles/RecordLogInfo.h"
#include "commands/TargetRecord.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vantrel {

class RecordLog_Dispatcher : public TargetRecord {
public:
    void toJson(Json::Value& out) const override;
    void print(bool verbose) const override;

    std::string elementName;
    std::string instanceId;
    std::string name;
    std::string enabledState;
    std::string requestedState;
    std::string healthState;
    std::string logState;
    std::string overwritePolicy;
    OptionalList operationalStatus;
    // The counts keep their full unsigned width.
    std::optional<std::uint64_t> currentNumberOfRecords;
    std::optional<std::uint64_t> maxNumberOfRecords;
};

RecordLog_Dispatcher makeRecordLogDispatcher(const pelk::RecordLogInfo& info, std::int32_t instanceNumber);

}  // namespace vantrel
