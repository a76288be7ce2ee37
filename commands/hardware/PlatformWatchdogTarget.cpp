// The platform-watchdog target.
#include "commands/hardware/PlatformWatchdogTarget.h"

#include "cim/hardware/PlatformWatchdogInfo.h"
#include "commands/InstanceCollectors.h"
#include "commands/ShowOnlyTarget.h"
#include "commands/hardware/PlatformWatchdogRecord.h"
#include "help/Help.h"

namespace vantrel {

// Opens a platform watchdog as a target, lists all of them, and shows the opened one. Listing and
// showing share makePlatformWatchdogDispatcher, so an instance has the same members in both.
int openPlatformWatchdogTarget(const TargetStep& step)
{
    return openTarget<CPlatformWatchdogJsonIo>(
        step, &pelk::CIM_PlatformWatchdogService::enumerate,
        [](const CCmdOption& options, pelk::CIMEnumerationCursor cursor, std::int32_t index) {
            // The cursor arrives by value and is moved on, so it must not be used here afterwards.
            return collectClassInstances<pelk::CIM_PlatformWatchdogService>(options, std::move(cursor), index);
        });
}

int enumeratePlatformWatchdogs(TargetType type)
{
    return enumerateInstances<pelk::collectPlatformWatchdogServiceInfo, makePlatformWatchdogDispatcher>(type);
}

int CPlatformWatchdogJsonIo::executeThis()
{
    // The lambda holds the work of showing: it takes the snapshot and builds the record only when
    // it is called.
    return runShowOnlyWords(jsonOutput_, printPlatformWatchdogHelp, [this] {
        const pelk::PlatformWatchdogServiceInfo info = pelk::makePlatformWatchdogServiceInfo(instance_->snapshot());
        return showRecord(makePlatformWatchdogDispatcher(info, openedInstanceNumber()), jsonOutput_);
    });
}

}  // namespace vantrel
