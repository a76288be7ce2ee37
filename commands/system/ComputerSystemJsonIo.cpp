// The computersystem target: path walk, command words and JSON answers.
#include "commands/system/ComputerSystemJsonIo.h"

#include "cim/services/ComputerSystemInfo.h"
#include "commands/FailedReadReport.h"
#include "commands/FailureReport.h"
#include "commands/system/ComputerSystemExec.h"
#include "commands/system/ComputerSystemRecords.h"
#include "commands/system/SubTargets.h"
#include "commands/system/SystemChanges.h"
#include "commands/TextOutput.h"
#include "core/CommandContext.h"
#include "core/MessageCatalog.h"
#include "core/OutputResult.h"
#include "core/TargetVocabulary.h"
#include "help/Help.h"
#include "wsman/PelkError.h"

namespace vantrel {

namespace {

// Answers the command words of one computer system as JSON or text. When the target path ends
// here, executeThis() chooses by the first word: "show" and "enumerate" are handled in both modes,
// while the change words go to CComputerSystemExec in text mode and to the do... methods in JSON
// mode. Those methods, apart from doPower, check their second word through dispatchSubWord and
// then call the same service functions as the text executor. Both modes therefore make the same
// change and differ in how they report it.
int reportInvalidCommand()
{
    reportResult(-1, "Invalid Command", "");
    return -1;
}

// The sub-word dispatch shared by "user", "bootconfig" and "opaquemanagementdata".
template <class Run>
int dispatchSubWord(const std::vector<std::string>& words, const char* subWord, Run run,
                    std::string (*invalid)(const std::string&))
{
    // Guards words[1]; the callbacks can rely on two words but must check for further ones
    // themselves.
    if (words.size() < 2) {
        return reportInvalidCommand();
    }
    if (words[1] == subWord) {
        return run();
    }
    // The caller's formatter puts the refused word into a message that fits its own command.
    reportResult(-1, invalid(words[1]), "");
    return -1;
}

}  // namespace

CComputerSystemJsonIo::CComputerSystemJsonIo(pelk::CIMHandle<pelk::CIM_ComputerSystem> system)
    : system_(std::move(system))
{
}

int CComputerSystemJsonIo::execute()
{
    // The callback captures this object, so a sub-target is built around the same system_ that the
    // path selected here.
    return subTargetPathStep(*this, [this](TargetType type) { return computerSystemSubTarget(type, system_); });
}

int CComputerSystemJsonIo::executeThis()
{
    CommandContext& context = CommandContext::current();
    // A copy, so the handlers keep their words whatever later happens to the context.
    const std::vector<std::string> words = context.words;
    if (words.empty()) {
        // Help is plain text and would break a JSON answer, so JSON mode gets an error record.
        if (jsonOutput_) {
            reportError(-1, "Invalid Command");
        } else {
            printComputerSystemHelp(words, 0);
        }
        return -1;
    }
    // Only "show" ignores case. "Show" works, whereas "Power" matches nothing below and ends as an
    // invalid command.
    if (equalsIgnoreCase(words[0], "show")) {
        return show();
    }
    const std::string& command = words[0];
    if (command == "bootconfig" || command == "power" || command == "user" || command == "opaquemanagementdata") {
        if (!jsonOutput_) {
            // The executor takes the words from the context again, so only the system has to be
            // handed over.
            CComputerSystemExec exec(system_);
            return exec.execute();
        }
        if (command == "bootconfig") {
            return doBootConfig(words);
        }
        if (command == "power") {
            return doPower(words);
        }
        return command == "user" ? doUser(words) : doOpaqueData(words);
    }
    if (command == "enumerate") {
        return enumerateSubcomponents(words);
    }
    reportResult(1, "Invalid command", "");
    return -1;
}

int CComputerSystemJsonIo::show()
{
    CommandContext& context = CommandContext::current();
    const auto& targets = context.getOptions().targets;
    // The instance number is read from the path word just before targetIndex: with targetIndex 1
    // that is targets[0]. The range test keeps the subtraction from reaching outside the list, and
    // an index outside it gives kInvalidInstanceIndex.
    const std::int32_t instance =
        context.targetIndex > 0 && context.targetIndex <= targets.size()
            ? parseInstanceIndex(targets[context.targetIndex - 1])
            : kInvalidInstanceIndex;
    ComputerSystem_Dispatcher record;
    buildComputerSystemCollection(record, pelk::readComputerSystemInfo(system_), instance);
    if (jsonOutput_) {
        return showReadRecord(record, true);
    }
    record.print(context.getOptions().verbose, "Computer System");
    // In text mode the record is printed first and the failed reads follow, so the values that
    // could be read are still seen. The report also decides the return value.
    return reportFailedReads();
}

int CComputerSystemJsonIo::doUser(const std::vector<std::string>& words)
{
    return dispatchSubWord(words, "add", [&] { return addUser(words); }, formatInvalidUserCommand);
}

int CComputerSystemJsonIo::addUser(const std::vector<std::string>& words)
{
    if (words.size() < 4) {
        return reportInvalidCommand();
    }
    const std::string organization = words.size() == 5 ? words[4] : std::string();
    try {
        createSystemAccount(system_, words[2], platform::Secret(words[3]), organization);
    } catch (const pelk::ECIMError& error) {
        reportCaughtFailure("Error: Adding User Failed", error);
        return -1;
    } catch (const pelk::EFunctionNotSupported& error) {
        // Has to come before the std::exception handler, or the unsupported function would be
        // reported as a general failure.
        reportCaughtFailure("Error: Adding User function not supported", error);
        return -1;
    } catch (const std::exception& error) {
        reportCaughtFailure("Error: Adding User Failed", error);
        return -1;
    }
    reportResult(0, "User Added Successfully", "");
    return 0;
}

int CComputerSystemJsonIo::doBootConfig(const std::vector<std::string>& words)
{
    return dispatchSubWord(
        words, "add",
        [&] {
            if (words.size() < 5) {
                return reportInvalidCommand();
            }
            const std::optional<BootConfigRequest> request = readBootConfigRequest(words);
            // Starting from invalidInstance gives an unreadable request the same answer as an
            // instance the service refuses, without a call to the system.
            BootConfigAdded added = BootConfigAdded::invalidInstance;
            try {
                if (request) {
                    added = addSystemBootConfig(system_, *request);
                }
            } catch (const std::exception& error) {
                reportCaughtFailure("Adding boot config failed", error);
                return -1;
            }
            if (added != BootConfigAdded::added) {
                reportError(-1, added == BootConfigAdded::invalidInstance ? "Invalid boot instance"
                                                                          : "Invalid boot order index");
                return -1;
            }
            // The code 0 marks this as the success answer, although it goes through reportError.
            reportError(0, "Boot Config Added Successfully");
            return 0;
        },
        formatInvalidBootConfigCommand);
}

int CComputerSystemJsonIo::doOpaqueData(const std::vector<std::string>& words)
{
    return dispatchSubWord(
        words, "create",
        [&] {
            if (words.size() != 4 && words.size() != 5) {
                return reportInvalidCommand();
            }
            std::uint64_t size = 0;
            // Checked outside the try block, so a bad size is reported as an invalid value and not
            // as a failed creation.
            if (!parseSize(words[3], size)) {
                reportResult(-1, formatInvalidValue("size", words[3]), "");
                return -1;
            }
            try {
                createSystemOpaqueData(system_, words[2], size, words.size() == 5 ? words[4] : std::string());
            } catch (const std::exception& error) {
                reportCaughtFailure("OpaquemanagementData Creation failed", error);
                return -1;
            }
            reportError(0, "OpaquemanagementData Created Successfully");
            return 0;
        },
        formatInvalidOpaqueDataCommand);
}

}  // namespace vantrel
