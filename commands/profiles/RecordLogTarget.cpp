// The recordlog target.
#include "commands/profiles/RecordLogTarget.h"

#include "cim/profiles/RecordLogInfo.h"
#include "commands/InstanceCollectors.h"
#include "commands/profiles/RecordLogRecord.h"
#include "commands/TextOutput.h"
#include "core/CommandContext.h"
#include "core/MessageCatalog.h"
#include "core/OutputResult.h"
#include "help/Help.h"

namespace vantrel {

// Opens, lists and shows record logs through the shared target templates. Opening hands openTarget
// the class's enumerate function and an instance collector, while listing pairs an info collector
// with makeRecordLogDispatcher. The show word turns a snapshot of the opened instance into the
// same kind of record, so both commands share one layout.
int openRecordLogTarget(const TargetStep& step)
{
    return openTarget<CRecordLogJsonIo>(step, &pelk::CIM_RecordLog::enumerate,
                                        collectClassInstances<pelk::CIM_RecordLog>);
}

int enumerateRecordLogs(TargetType type)
{
    return enumerateInstances<pelk::collectRecordLogInfo, makeRecordLogDispatcher>(type);
}

int CRecordLogJsonIo::executeThis()
{
    const std::vector<std::string> words = CommandContext::current().words;
    if (words.empty()) {
        return reportMissingCommandWord(jsonOutput_, "Invalid Command", printRecordLogTargetHelp);
    }
    // Case is ignored here, so "SHOW" works as well, and words after the first are not looked at.
    if (!equalsIgnoreCase(words[0], "show")) {
        reportResult(-1, CMessageCatalog::format(CatalogCode::InvalidCommand, words[0]), "");
        return -1;
    }
    const pelk::RecordLogInfo info = pelk::makeRecordLogInfo(instance_->snapshot());
    return showRecord(makeRecordLogDispatcher(info, openedInstanceNumber()), jsonOutput_);
}

}  // namespace vantrel
