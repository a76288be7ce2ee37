// The operating-system target.
#include "commands/hardware/OperatingSystemTarget.h"

#include "cim/hardware/OperatingSystemInfo.h"
#include "commands/InstanceCollectors.h"
#include "commands/ShowOnlyTarget.h"
#include "commands/hardware/OperatingSystemRecord.h"
#include "help/Help.h"

namespace vantrel {

int openOperatingSystemTarget(const TargetStep& step)
{
    // The collecting step is written in place as a lambda. It captures nothing and moves the
    // cursor on, as the cursor is its own by-value parameter.
    return openTarget<COperatingSystemJsonIo>(
        step, &pelk::CIM_OperatingSystem::enumerate,
        [](const CCmdOption& options, pelk::CIMEnumerationCursor cursor, std::int32_t index) {
            return collectClassInstances<pelk::CIM_OperatingSystem>(options, std::move(cursor), index);
        });
}

// Uses the same record maker as "show", so listing and single view stay alike.
int enumerateOperatingSystems(TargetType type)
{
    return enumerateInstances<pelk::collectOperatingSystemInfo, makeOperatingSystemDispatcher>(type);
}

int COperatingSystemJsonIo::executeThis()
{
    // The command words are left to runShowOnlyWords, which gets the help printer and the show
    // step. The snapshot is taken inside the lambda, so the instance is read only when that step
    // runs.
    return runShowOnlyWords(jsonOutput_, printOperatingSystemHelp, [this] {
        const pelk::OperatingSystemInfo info = pelk::makeOperatingSystemInfo(instance_->snapshot());
        return showRecord(makeOperatingSystemDispatcher(info, openedInstanceNumber()), jsonOutput_);
    });
}

}  // namespace vantrel
