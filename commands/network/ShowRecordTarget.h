// The network targets that only show one instance: the command class around
// a copy of the chosen instance, whose "show" reads the instance's record
// and prints or writes it, and the open step and enumerate handler a
// target-table row names for them.
#pragma once

#include "commands/InstanceCollectors.h"
#include "commands/InstanceTarget.h"
#include "commands/ShowOnlyTarget.h"
#include "commands/TargetRecord.h"

namespace vantrel {

// `readInfo(instance)` gives the instance's information record,
// `makeRecord(info, instanceNumber)` its output record.
template <class CimClass, auto readInfo, auto makeRecord, TargetHelpPrinter help>
class CShowRecordJsonIo : public CInstanceTargetJsonIo<CimClass> {
public:
    using Base = CInstanceTargetJsonIo<CimClass>;
    using Base::Base;

    // show (any case); no word gives the help, or "Invalid Command" in JSON.
    int executeThis() override
    {
        return runShowOnlyWords(this->jsonOutput_, help, [this] {
            return showRecord(makeRecord(readInfo(*this->instance_), openedInstanceNumber()), this->jsonOutput_);
        });
    }
};

// The open step of the target word: every instance of the class, the one
// (or all) the path word selects, `Command` around the first.
template <class Command, class CimClass>
int openShowRecordTarget(const TargetStep& step)
{
    return openTarget<Command>(
        step, &CimClass::enumerate,
        [](const CCmdOption& options, pelk::CIMEnumerationCursor cursor, std::int32_t index) {
            return collectClassInstances<CimClass>(options, std::move(cursor), index);
        });
}

}  // namespace vantrel
