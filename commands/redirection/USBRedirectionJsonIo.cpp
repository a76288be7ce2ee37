// The usbredirection target.
#include "cim/core/StartScope.h"
#include "commands/redirection/USBRedirectionJsonIo.h"
#include "commands/redirection/EnableFailure.h"

#include "cim/core/MethodCalls.h"
#include "cim/core/SecondaryRead.h"
#include "cim/services/FolderRedirection.h"
#include "commands/EnumerateRecords.h"
#include "commands/FailedReadReport.h"
#include "commands/FailureReport.h"
#include "commands/InstanceCollectors.h"
#include "commands/redirection/FolderImageServing.h"
#include "commands/redirection/USBRedirectionExec.h"
#include "commands/redirection/USBRedirectionRecord.h"
#include "core/ActivationMessage.h"
#include "core/CommandContext.h"
#include "core/MessageCatalog.h"
#include "core/OutputResult.h"
#include "help/Help.h"
#include "platform/Interruption.h"
#include "platform/TextCase.h"
#include "redirection/USBRedirectionRegistry.h"
#include "wsman/PelkError.h"

#include <stdexcept>

namespace vantrel {

CUSBRedirectionJsonIo::CUSBRedirectionJsonIo(pelk::USBRedirectionSAPHolderPtr holder, std::int32_t instance)
    : sapHolder_(std::move(holder)), instance_(instance)
{
}

// Runs the action named by the first command word and hands back its exit code; an empty word list
// or an unknown word gives -1. The actions return codes for the failures they catch themselves,
// and other exceptions pass through here to the caller.
int CUSBRedirectionJsonIo::executeThis()
{
    CommandContext& context = CommandContext::current();
    if (!context.initialized) {
        throw std::runtime_error("CommandContext is not initialized. Call initialize() first.");
    }
    // This is a copy, so `word` here, and the references into the list that startVmr takes, stay
    // valid even if the context's words change while an action runs.
    const std::vector<std::string> words = context.words;
    if (words.empty()) {
        if (jsonOutput_) {
            reportError(-1, "Invalid Command");
        } else {
            printUSBRedirectionHelp(words, 0);
        }
        return -1;
    }
    const std::string& word = words.front();
    // Only this word is matched without regard to case: "SHOW" works, while "Activate" falls
    // through to the InvalidCommand answer.
    if (platform::equalsIgnoringCase(word, "show")) return show();
    if (word == "activate") return activate();
    if (word == "disable") return disable();
    if (word == "startvmr") return startVmr(words);
    if (word == "startusbr") return startSession(words, false);
    if (word == "startbiosusbr") return startSession(words, true);
    reportResult(-1, CMessageCatalog::format(CatalogCode::InvalidCommand, word), "");
    return -1;
}

int CUSBRedirectionJsonIo::show()
{
    // Read outside the try block: without the snapshot there is no record to show, so its failure
    // goes to the caller. Only the access info below may be missing from a record that is still
    // shown.
    const pelk::USBRedirectionSAPRecord snapshot = pelk::snapshotUSBRedirectionSAP(*sapHolder_);
    std::string accessUri;
    try {
        accessUri = pelk::getFolderRedirectionAccessInfo(*sapHolder_);
    } catch (const std::exception& error) {
        // "N/A" when the system has no folder redirection; a read that
        // failed is said after the record.
        pelk::failedReadUnlessAbsent("CIM_RemoteServiceAccessPoint", error);
        // Reached only when failedReadUnlessAbsent returns instead of throwing.
        accessUri = "N/A";
    }
    USBRedirection_Dispatcher record;
    makeUSBRedirectionDispatcher(record, snapshot, instance_, accessUri);
    return showReadRecord(record, jsonOutput_);
}

int CUSBRedirectionJsonIo::activate()
{
    // Interrupted, the enable switches off what it switched on.
    const pelk::StartScope scope;
    // The scope is declared before the try block because both handlers read its account; a local
    // of the try block would be destroyed before a handler ran.
    try {
        pelk::activateUSBRedirection(*sapHolder_);
        // With the message switched off a success prints nothing, and the return code alone tells
        // the caller.
        if (showActivationMessage) {
            reportResult(0, "Session Activated successfully", "");
        }
        return 0;
    } catch (const platform::EInterrupted&) {
        // Handlers are tried in order, so this one stands before the general one. It reports undos
        // that failed, then rethrows, so that the caller sees an interruption and not an ordinary
        // -1.
        reportFailedUndos(scope.account(), instance_);
        throw;
    } catch (const std::exception& error) {
        reportCaughtFailure(activateFailureHeading(error, instance_), error);
        reportUndosAfterRunningJob(error, scope.account(), instance_);
        return -1;
    }
}

// The session is stopped before the access point is switched off. Its key joins host and instance,
// so the same instance number on another host is a different session. The stop is outside the try
// block, so an exception from it is not reported as "Disabling session".
int CUSBRedirectionJsonIo::disable()
{
    CommandContext& context = CommandContext::current();
    // A session of this process serving the same access point ends with it.
    stopRegisteredSession(sessionKeyFor(context.getOptions().host, instance_));
    try {
        pelk::disableUSBRedirection(*sapHolder_);
        reportResult(0, "USB Redirection Service is Disabled Successfully", "");
        return 0;
    } catch (const std::exception& error) {
        reportCaughtFailure("Disabling session", error);
        return -1;
    }
}

// Needs exactly three words: the command, the image and the value handed to setupFolderRedirection
// as words[2]. Word count, connection mode and port are checked in that order, and a refusal
// returns before setupFolderRedirection is called.
int CUSBRedirectionJsonIo::startVmr(const std::vector<std::string>& words)
{
    if (words.size() != 3) {
        reportResult(-1, "Insufficient arguments", "");
        return -1;
    }
    const std::string& image = words[1];
    const pelk::USBRedirectionSAPRecord snapshot = pelk::snapshotUSBRedirectionSAP(*sapHolder_);
    // A mode that is absent counts as an empty string and is refused like any value other than the
    // exact text "Connect".
    if (snapshot.ConnectionModeText.value_or("") != "Connect") {
        reportResult(-1, CMessageCatalog::format(CatalogCode::UsbRedirectionTypeNeedsConnectMode, image, image), "");
        return -1;
    }
    std::string port;
    if (!readHttpPort(port)) {
        reportError(-1, "Error: Failed to get web server port from configuration");
        return -1;
    }
    // Declared outside the try block because it is needed after setup too: its server is passed to
    // setup, its failure text goes into the JSON answer, and it does the serving at the end.
    FolderImageServing serving(CommandContext::current().getConnection());
    try {
        // Setup can fail in two ways, by a non-zero return handled here or by an exception handled
        // below. In JSON mode a failure text "x" gives "Error: Failure returned for USB
        // Redirection: x"; with no text the colon is left out too.
        if (pelk::setupFolderRedirection(*sapHolder_, image, port, words[2], serving.server()) != 0) {
            // Text output said why on standard error; an answer carries it.
            const std::string reason = jsonOutput_ && !serving.failure().empty() ? ": " + serving.failure() : "";
            reportError(-1, "Error: Failure returned for USB Redirection" + reason);
            return -1;
        }
    } catch (const pelk::EJobEndNotSeen& error) {
        // The enable was asked off by its undo: said as every start says it.
        reportCaughtFailure(enableFailureHeading(jsonOutput_ ? "starting USB redirection"
                                                             : "Error: starting USB redirection",
                                                 error, instance_),
                            error);
        // This method opens no StartScope of its own, so there may be no current account; then
        // only the heading and the error are reported.
        if (const pelk::ChangeAccount* account = pelk::ChangeAccount::current(); account != nullptr) {
            reportUndosAfterRunningJob(error, *account, instance_);
        }
        return -1;
    } catch (const pelk::EFunctionNotSupported& error) {
        reportCaughtFailure("Error: USB Redirection not Supported", error);
        return -1;
    } catch (const pelk::EFunctionReturnedWithFailure& error) {
        reportCaughtFailure("Error: Failure returned for USB Redirection", error);
        return -1;
    } catch (const std::exception& error) {
        reportCaughtFailure("starting USB redirection", error);
        return -1;
    }
    // Said before serving starts, so the answer does not wait for serveUntilInputEnds to return.
    reportError(0, "USB Redirection Configuration has been successfully completed");
    serving.serveUntilInputEnds();
    return 0;
}

// `bios` picks both the usage error and the start method. The two words are the command and the
// device path; only their number is checked here, so an empty path is passed on to the start.
int CUSBRedirectionJsonIo::startSession(const std::vector<std::string>& words, bool bios)
{
    if (words.size() != 2) {
        reportError(-1, bios ? "Error: startbiosusbr requires exactly 1 argument (device path)"
                             : "Error: startusbr requires exactly 1 argument (device path)");
        printUSBRedirectionHelp(words, 0);
        return -1;
    }
    // The object is local to this call, so its destructor has run by the time the caller gets the
    // exit code.
    CUSBRedirectionExec exec(*sapHolder_, instance_);
    return bios ? exec.startBiosUSBR(words[1]) : exec.startUSBR(words[1]);
}

int openUSBRedirectionTarget(const TargetStep& step)
{
    return guardOpenStep(step, [&]() -> int {
        auto saps = collectClassInstances<pelk::CIM_USBRedirectionSAP>(
            step.options, pelk::CIM_USBRedirectionSAP::enumerate(&step.connection), step.instance);
        if (saps.empty()) {
            return reportTargetNotFound(step);
        }
        // front() needs an element, which the empty check above ensures. The target is a local
        // that continueWalk uses by reference, so it lives just until the walk returns.
        CUSBRedirectionJsonIo target(pelk::makeUSBRedirectionSAPHolder(*saps.front()), step.instance);
        return continueWalk(step, target);
    });
}

int enumerateUSBRedirections(TargetType type)
{
    return enumerateRecords(
        type, [](pelk::IClient& connection) { return pelk::CIM_USBRedirectionSAP::snapshotAll(&connection); },
        [](const pelk::CIM_USBRedirectionSAPSnapshot& snapshot, std::int32_t number) {
            pelk::USBRedirectionSAPRecord record;
            // The cast limits the assignment to the base part of the record, which is all the
            // snapshot holds; the fields that the record type adds keep their initial values.
            static_cast<pelk::CIM_USBRedirectionSAPSnapshot&>(record) = snapshot;
            USBRedirection_Dispatcher dispatcher;
            // The access info is not read for a listing, so each row passes "N/A" even where
            // show() would give an address.
            makeUSBRedirectionDispatcher(dispatcher, record, number, "N/A");
            return dispatcher;
        });
}

}  // namespace vantrel
