// The "recordlog" target: one record log of the managed system, shown. It
// knows no other command word and changes nothing.
#pragma once

#include "cim/profiles/classes/CIM_RecordLog.h"
#include "commands/InstanceTarget.h"
#include "commands/TargetStep.h"

namespace vantrel {

class CRecordLogJsonIo : public CInstanceTargetJsonIo<pelk::CIM_RecordLog> {
public:
    using WithInstance::WithInstance;
    // show.
    int executeThis() override;
};

// The root's open step of a recordlog path word and its "enumerate recordlog".
int openRecordLogTarget(const TargetStep& step);
int enumerateRecordLogs(TargetType type);

}  // namespace vantrel
