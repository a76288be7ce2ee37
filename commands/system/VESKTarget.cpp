// The vesk target.
#include "commands/system/VESKTarget.h"

#include "cim/profiles/MakerRecords.h"
#include "commands/TargetRecord.h"
#include "commands/TextOutput.h"
#include "commands/system/VESKRecord.h"
#include "help/Help.h"

namespace vantrel {

int openVESKInformationTarget(const TargetStep& step)
{
    // The template argument decides which class runs the command words once the instance is open.
    return openMakerTarget<CVESKJsonIo>(step, pelk::kVESKInformationClass);
}

int enumerateVESKCommand(TargetType type)
{
    // Passes the same builder that show uses, so a listed instance and a shown one give the same
    // members.
    return enumerateMakerInstances(type, pelk::kVESKInformationClass, makeVESKDispatcher);
}

int CVESKJsonIo::executeThis()
{
    const std::vector<std::string> words = CommandContext::current().words;
    if (words.empty()) {
        return reportMissingCommandWord(jsonOutput_, "Invalid Command", printVESKHelp);
    }
    // "show" is accepted in any case; another word is reported as typed and refused with -1 before
    // a record is built.
    if (!equalsIgnoreCase(words[0], "show")) {
        reportResult(-1, CMessageCatalog::format(CatalogCode::InvalidCommand, words[0]), "");
        return -1;
    }
    return showRecord(makeVESKDispatcher(instance_, openedInstanceNumber()), jsonOutput_);
}

}  // namespace vantrel
