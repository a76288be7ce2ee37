// The powerscheduler target.
#include "commands/system/PowerSchedulerTarget.h"

#include "cim/profiles/MakerRecords.h"
#include "commands/TargetRecord.h"
#include "commands/system/PowerSchedulerCommand.h"
#include "commands/system/PowerSchedulerRecord.h"
#include "commands/TextOutput.h"
#include "help/Help.h"

namespace vantrel {

namespace {

// Connects the power schedule instances with the generic maker target steps. This one conversion
// serves both the enumeration and "show", so a schedule looks the same in either. executeThis
// shows the opened instance or calls a scheduler sub-command, which reads its arguments from the
// thread's context itself.
PowerScheduler_Dispatcher makePowerSchedulerRecordOf(const pelk::CCIMInstance& instance, std::int32_t instanceNumber)
{
    return makePowerSchedulerDispatcher(pelk::makePowerScheduleInfo(instance), instanceNumber);
}

}  // namespace

int openPowerSchedulerTarget(const TargetStep& step)
{
    return openMakerTarget<CPowerSchedulerJsonIo>(step, pelk::kPowerSchedulerClass);
}

int enumeratePowerSchedulerCommand(TargetType type)
{
    return enumerateMakerInstances(type, pelk::kPowerSchedulerClass, makePowerSchedulerRecordOf);
}

int CPowerSchedulerJsonIo::executeThis()
{
    const std::vector<std::string> words = CommandContext::current().words;
    // Must come first, since the tests below read words[0].
    if (words.empty()) {
        return reportMissingCommandWord(jsonOutput_, "Invalid Command", printPowerSchedulerHelp);
    }
    if (equalsIgnoreCase(words[0], "show")) {
        return showRecord(makePowerSchedulerRecordOf(instance_, openedInstanceNumber()), jsonOutput_);
    }
    if (words.size() >= 2) {
        // The sub-commands' own failures reach the target step's report.
        if (equalsIgnoreCase(words[1], "add")) {
            // Called directly and not through runGuarded, so an exception leaves this method.
            return addPowerSchedule();
        }
        if (equalsIgnoreCase(words[1], "update")) {
            return updatePowerSchedule();
        }
        if (equalsIgnoreCase(words[1], "delete")) {
            return deletePowerSchedule();
        }
        if (equalsIgnoreCase(words[1], "clear")) {
            return clearPowerSchedules();
        }
    }
    // Reached by a lone word other than "show" and by an unknown sub-command; the message names
    // word 0 in both cases.
    reportResult(-1, CMessageCatalog::format(CatalogCode::InvalidCommand, words[0]), "");
    return -1;
}

}  // namespace vantrel
