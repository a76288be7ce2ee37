// The physical computer system view target.
#include "commands/hardware/PhysicalComputerSystemViewTarget.h"

#include "cim/hardware/PhysicalComputerSystemViewInfo.h"
#include "commands/InstanceCollectors.h"
#include "commands/hardware/PhysicalComputerSystemViewRecord.h"
#include "commands/TextOutput.h"
#include "core/CommandContext.h"
#include "core/MessageCatalog.h"
#include "core/OutputResult.h"
#include "help/Help.h"

namespace vantrel {

// Connects the view class to the root's open step, to the enumerate command and to "show" on an
// opened target. Enumerating and showing build their record with the same function, so both give
// the same members for an instance.
int openPhysicalComputerSystemViewTarget(const TargetStep& step)
{
    return openTarget<CPhysicalComputerSystemViewJsonIo>(
        step, &pelk::CIM_PhysicalComputerSystemView::enumerate,
        collectClassInstances<pelk::CIM_PhysicalComputerSystemView>);
}

int enumeratePhysicalComputerSystemViews(TargetType type)
{
    return enumerateInstances<pelk::collectPhysicalComputerSystemViewInfo, makePhysicalComputerSystemViewDispatcher>(
        type);
}

int CPhysicalComputerSystemViewJsonIo::executeThis()
{
    const std::vector<std::string> words = CommandContext::current().words;
    // Tested before words[0] is read, which would be undefined on an empty vector.
    if (words.empty()) {
        return reportMissingCommandWord(jsonOutput_, "Invalid Command", printPhysicalComputerSystemViewHelp);
    }
    // Words after the first are not examined.
    if (!equalsIgnoreCase(words[0], "show")) {
        reportResult(-1, CMessageCatalog::format(CatalogCode::InvalidCommand, words[0]), "");
        return -1;
    }
    // Takes the values from a snapshot of the opened instance, in the form the record's maker
    // expects.
    const pelk::PhysicalComputerSystemViewInfo info = pelk::makePhysicalComputerSystemViewInfo(instance_->snapshot());
    return showRecord(makePhysicalComputerSystemViewDispatcher(info, openedInstanceNumber()), jsonOutput_);
}

}  // namespace vantrel
