// The indicatorled target.
#include "commands/hardware/IndicatorLEDTarget.h"

#include "cim/hardware/IndicatorLEDInfo.h"
#include "commands/InstanceCollectors.h"
#include "commands/InstanceTarget.h"
#include "commands/hardware/IndicatorLEDRecord.h"
#include "commands/TextOutput.h"
#include "core/CommandContext.h"
#include "core/MessageCatalog.h"
#include "core/OutputResult.h"
#include "help/Help.h"

namespace vantrel {

std::vector<pelk::IndicatorLEDHandle> collectIndicatorLEDs(const CCmdOption& options,
                                                           pelk::CIMEnumerationCursor cursor, std::int32_t index)
{
    InstanceFailureReport report(options);
    // LEDs have a handle type of their own, so they are taken from the cursor by takeIndicatorLED
    // and not through collectClassInstances, as fans and memory extents are. The report set up
    // from the options goes along with the collection.
    return pelk::collectFromCursor<pelk::IndicatorLEDHandle>(std::move(cursor), index, pelk::takeIndicatorLED,
                                                             report);
}

int openIndicatorLEDTarget(const TargetStep& step)
{
    return openTarget<CIndicatorLEDJsonIo>(step, &pelk::CIM_IndicatorLED::enumerate, collectIndicatorLEDs);
}

// Shares makeIndicatorLEDDispatcher with "show", so both give a record of the same shape.
int enumerateIndicatorLEDs(TargetType type)
{
    return enumerateInstances<pelk::collectIndicatorLEDInfo, makeIndicatorLEDDispatcher>(type);
}

int CIndicatorLEDJsonIo::executeThis()
{
    const std::vector<std::string> words = CommandContext::current().words;
    if (words.empty()) {
        return reportMissingCommandWord(jsonOutput_, "Invalid Command", printIndicatorLEDHelp);
    }
    // "show" is accepted in any letter case; every other first word is reported as an invalid
    // command and returns -1.
    if (!equalsIgnoreCase(words[0], "show")) {
        reportResult(-1, CMessageCatalog::format(CatalogCode::InvalidCommand, words[0]), "");
        return -1;
    }
    // Gets the address of the held handle besides the snapshot. The handle is a member of this
    // target, so the pointer stays valid for the whole command.
    const pelk::IndicatorLEDInfo info = pelk::makeIndicatorLEDInfo(led_->snapshot(), &led_);
    return showRecord(makeIndicatorLEDDispatcher(info, openedInstanceNumber()), jsonOutput_);
}

}  // namespace vantrel
