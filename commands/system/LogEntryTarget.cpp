// The logentry target.
#include "commands/system/LogEntryTarget.h"

#include "cim/profiles/RecordLogInfo.h"
#include "commands/InstanceCollectors.h"
#include "commands/system/LogEntryRecordData.h"
#include "commands/TextOutput.h"
#include "core/CommandContext.h"
#include "core/MessageCatalog.h"
#include "core/OutputResult.h"
#include "help/Help.h"

namespace vantrel {

namespace {

// The listing does not look up platform messages: every entry reads "N/A".
LogEntry_Dispatcher makeListedLogEntry(const pelk::LogEntryInfo& info, std::int32_t instanceNumber)
{
    return makeLogEntryDispatcher(info, instanceNumber, "N/A");
}

}  // namespace

// Supplies the class's enumeration and its collector; openTarget does the selecting and builds the
// command object around the result.
int openLogEntryTarget(const TargetStep& step)
{
    return openTarget<CLogEntryJsonIo>(step, &pelk::CIM_LogEntry::enumerate,
                                       collectClassInstances<pelk::CIM_LogEntry>);
}

int enumerateLogEntries(TargetType type)
{
    // Both functions are template arguments: one gathers the entries' data, the other makes a
    // record of each.
    return enumerateInstances<pelk::collectLogEntryInfo, makeListedLogEntry>(type);
}

// Reads the held instance's snapshot anew on each call. Unlike the listing, it looks up the
// platform message, so RecordDataValue can hold real text here.
LogEntry_Dispatcher CLogEntryJsonIo::fillRecord(std::int32_t instanceNumber) const
{
    const pelk::LogEntryInfo info = pelk::makeLogEntryInfo(instance_->snapshot());
    return makeLogEntryDispatcher(info, instanceNumber, recordDataValue(info.RecordData));
}

int CLogEntryJsonIo::executeThis()
{
    const std::vector<std::string> words = CommandContext::current().words;
    if (words.empty()) {
        return reportMissingCommandWord(jsonOutput_, "Invalid Command", printLogEntryTargetHelp);
    }
    // "show" is the only command, matched without regard to case; any other first word is reported
    // back and gives -1.
    if (!equalsIgnoreCase(words[0], "show")) {
        reportResult(-1, CMessageCatalog::format(CatalogCode::InvalidCommand, words[0]), "");
        return -1;
    }
    return showRecord(fillRecord(openedInstanceNumber()), jsonOutput_);
}

}  // namespace vantrel
