// The battery target.
#include "commands/hardware/BatteryTarget.h"

#include "cim/core/ValueMaps.h"
#include "cim/hardware/BatteryInfo.h"
#include "commands/FailureReport.h"
#include "commands/InstanceCollectors.h"
#include "commands/hardware/BatteryRecord.h"
#include "commands/TextOutput.h"
#include "core/CommandContext.h"
#include "core/MessageCatalog.h"
#include "core/OutputResult.h"
#include "help/Help.h"
#include "wsman/PelkError.h"

#include <array>
#include <exception>
#include <string_view>

namespace vantrel {

namespace {

// One state-changing command word with all that sets it apart: the state to request, the function
// name carried by a refusal, and the texts for the two outcomes. runStateCommand holds the steps
// they share.
struct StateCommand {
    std::string_view word;
    std::uint16_t requestedState;
    const char* function;
    const char* success;
    const char* failure;
    // Whether every failure is reported here. "enable" reports only CIM
    // errors; a refusal or a lost connection reaches the command's own
    // reporting boundary, as it always has.
    bool reportsEveryFailure;
};

// The array size is fixed, so a new row needs it raised. Words are matched exactly as spelled
// here.
constexpr std::array<StateCommand, 4> kStateCommands{{
    {"enable", 2, "CIM_Battery::Enable", "Battery Enabled successfully", "Enable Battery", false},
    {"disable", 3, "CIM_Battery::Disable", "Battery Disabled successfully", "Disable Battery", true},
    {"test", 7, "CIM_Battery::test", "Battery Tested successfully", "Test Battery", true},
    {"recharge", 11, "CIM_Battery::reset", "Battery Recharged successfully", "Recharge Battery", true},
}};

void requestState(pelk::CIM_Battery& battery, const StateCommand& command)
{
    const std::uint32_t result = battery.requestStateChange(command.requestedState);
    // Any result but 0 counts as a refusal. It is thrown with its text and its number, so that
    // runStateCommand handles it along with the other failures.
    if (result != 0) {
        throw pelk::EFunctionReturnedWithFailure(command.function, pelk::requestStateChangeResultText(result),
                                                 static_cast<int>(result));
    }
}

// Returns 0 after reporting success and -1 after reporting a failure. For a row with
// `reportsEveryFailure` false, an exception other than ECIMError leaves this function unreported.
int runStateCommand(pelk::CIM_Battery& battery, const StateCommand& command)
{
    const auto failed = [&command](const std::exception& error) {
        reportCaughtFailure(command.failure, error);
        return -1;
    };
    try {
        requestState(battery, command);
    } catch (const pelk::ECIMError& error) {
        return failed(error);
    } catch (const std::exception& error) {
        if (!command.reportsEveryFailure) {
            // A bare throw passes on the original exception with its full type.
            throw;
        }
        return failed(error);
    }
    // Reached only when the request returned 0, and outside the try block, so trouble while
    // reporting is not taken for a battery failure.
    reportResult(0, command.success, "");
    return 0;
}

}  // namespace

std::vector<pelk::CIMHandle<pelk::CIM_Battery>> collectBatteries(const CCmdOption& options,
                                                                 pelk::CIMEnumerationCursor cursor,
                                                                 std::int32_t index)
{
    // The cursor is moved on, so it is consumed by this call.
    return collectClassInstances<pelk::CIM_Battery>(options, std::move(cursor), index);
}

int openBatteryTarget(const TargetStep& step)
{
    return openTarget<CBatteryJsonIo>(step, &pelk::CIM_Battery::enumerate, collectBatteries);
}

int enumerateBatteries(TargetType type)
{
    // Uses the same record maker as "show", so both commands give a battery the same members.
    return enumerateInstances<pelk::collectBatteryInfo, makeBatteryDispatcher>(type);
}

int CBatteryJsonIo::executeThis()
{
    const std::vector<std::string> words = CommandContext::current().words;
    // This check must come first, since everything below reads `words[0]`.
    if (words.empty()) {
        return reportMissingCommandWord(jsonOutput_, "Invalid Command", printBatteryHelp);
    }
    if (equalsIgnoreCase(words[0], "show")) {
        // The record is built from a snapshot of the opened instance taken for this command.
        const pelk::BatteryInfo info = pelk::makeBatteryInfo(instance_->snapshot());
        return showRecord(makeBatteryDispatcher(info, openedInstanceNumber()), jsonOutput_);
    }
    for (const StateCommand& command : kStateCommands) {
        // Unlike "show", the case must match: "enable" runs, while "Enable" falls through to the
        // invalid command report.
        if (words[0] == command.word) {
            return runStateCommand(*instance_, command);
        }
    }
    reportResult(-1, CMessageCatalog::format(CatalogCode::InvalidCommand, words[0]), "");
    return -1;
}

}  // namespace vantrel
