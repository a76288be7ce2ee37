// The diskinfo target.
#include "commands/system/DiskInfoTarget.h"

#include "cim/core/InstanceCollector.h"
#include "cim/profiles/DiskWipe.h"
#include "commands/TargetRecord.h"
#include "commands/system/DiskInfoRecord.h"
#include "commands/TextOutput.h"
#include "help/Help.h"
#include "platform/Secret.h"

#include <exception>

namespace vantrel {

namespace {

// Shows one disk drive of the maker or has its wipe enabled or disabled. The open step builds the
// target around a copy of the chosen instance, and executeThis picks the action from the first
// command word, ignoring case. The single record and the listing go through the same record maker,
// so both give a disk the same fields. The named codes are return values of the wipe call, which
// reportWipeResult turns into messages.
constexpr std::uint32_t kWipeDiskNotFound = 128;
constexpr std::uint32_t kWipeAccessDenied = 129;
constexpr std::uint32_t kWipeBadPassword = 134;
constexpr std::uint32_t kWipeNotSupported = 135;
constexpr std::uint32_t kWipeAlreadyScheduled = 144;

DiskInfo_Dispatcher makeDiskInfoRecordOf(const pelk::CCIMInstance& instance, std::int32_t instanceNumber)
{
    return makeDiskInfoDispatcher(pelk::makeDiskDriveInfo(instance), instanceNumber);
}

// The error is reported in both output modes, but the help text follows only in text mode, so it
// can't mix with JSON output.
int refuseWipeWords(const std::vector<std::string>& words, const std::string& word, bool jsonOutput)
{
    reportResult(-1, CMessageCatalog::format(CatalogCode::InvalidCommand, word), "");
    if (!jsonOutput) {
        printDiskInfoHelp(words, words.size());
    }
    return -1;
}

}  // namespace

int openDiskDriveTarget(const TargetStep& step)
{
    return openMakerTarget<CDiskInfoJsonIo>(step, pelk::kDiskDriveClass);
}

int enumerateDiskInfoCommand(TargetType type)
{
    return enumerateMakerInstances(type, pelk::kDiskDriveClass, makeDiskInfoRecordOf);
}

// Works on a copy of the command's words; an empty list must be refused first, because the code
// below reads words[0].
int CDiskInfoJsonIo::executeThis()
{
    const std::vector<std::string> words = CommandContext::current().words;
    if (words.empty()) {
        return reportMissingCommandWord(jsonOutput_, "Invalid Command", printDiskInfoHelp);
    }
    if (equalsIgnoreCase(words[0], "show")) {
        return showRecord(makeDiskInfoRecordOf(instance_, openedInstanceNumber()), jsonOutput_);
    }
    if (equalsIgnoreCase(words[0], "wipedisk")) {
        return wipeDisk(words);
    }
    reportResult(-1, CMessageCatalog::format(CatalogCode::InvalidCommand, words[0]), "");
    return -1;
}

int CDiskInfoJsonIo::wipeDisk(const std::vector<std::string>& words)
{
    // Two words are the command and its action, as in "wipedisk enable"; a third is the password.
    // One word or four are refused before anything is sent to the drive.
    if (words.size() != 2 && words.size() != 3) {
        return refuseWipeWords(words, words[0], jsonOutput_);
    }
    const std::int32_t instanceNumber = openedInstanceNumber();
    // An erasure is asked for one disk the user named: diskinfo[*] would wipe
    // whichever disk the system lists first.
    if (instanceNumber == pelk::kAllInstances) {
        return reportFailure("Error: wipedisk needs one disk: name it by its number, as in diskinfo[0]");
    }
    // The default stands only if the word is "enable": other words than "disable" and "enable"
    // leave the function, so a typing error can't start a wipe.
    pelk::DiskWipeAction action = pelk::DiskWipeAction::enable;
    if (equalsIgnoreCase(words[1], "disable")) {
        action = pelk::DiskWipeAction::disable;
    } else if (!equalsIgnoreCase(words[1], "enable")) {
        return refuseWipeWords(words, words[1], jsonOutput_);
    }
    try {
        CommandContext& context = CommandContext::current();
        // Without a third word the call gets a password made from an empty text.
        const platform::Secret password(words.size() == 3 ? words[2] : std::string());
        const std::uint32_t returnValue = pelk::wipeDrive(&context.getConnection(), pelk::makeDiskDriveInfo(instance_),
                                                          context.getOptions().host, action, password);
        // Only enabling has a message for each code. A return value of 134 reads "Invalid disk
        // password" after "enable", but the general failure text after "disable".
        if (action == pelk::DiskWipeAction::enable) {
            return reportWipeResult(returnValue, instanceNumber);
        }
        if (returnValue == 0) {
            reportResult(0, "Disk wipe successfully disabled", "");
            return 0;
        }
        return reportFailure("Failed to disable disk wipe");
    } catch (const std::exception& error) {
        // An exception from the connection or the wipe call ends here as a reported error and -1.
        reportError(-1, error.what());
        return -1;
    }
}

int reportWipeResult(std::uint32_t returnValue, std::int32_t instanceNumber)
{
    switch (returnValue) {
    case 0:
        reportResult(0, CMessageCatalog::format(CatalogCode::DiskEraseScheduled, std::to_string(instanceNumber)), "");
        return 0;
    case kWipeAlreadyScheduled:
        reportResult(0, "The Disk is already scheduled for wipe", "");
        return 0;
    case kWipeDiskNotFound:
        return reportFailure("Diskinfo not found");
    case kWipeAccessDenied:
        return reportFailure("Error: The user account does not have access to perform this task");
    case kWipeBadPassword:
        return reportFailure("Error: Invalid disk password");
    case kWipeNotSupported:
        return reportFailure("Diskinfo wipedisk command is not supported");
    default:
        return reportFailure("Error: The attempt to erase / wipe disk was unsuccessful");
    }
}

}  // namespace vantrel
