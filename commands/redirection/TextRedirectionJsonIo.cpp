// The textredirection target.
#include "commands/redirection/TextRedirectionJsonIo.h"
#include "commands/redirection/EnableFailure.h"

#include "commands/FailedReadReport.h"
#include "commands/FailureReport.h"
#include "commands/InstanceCollectors.h"
#include "commands/InstanceTarget.h"
#include "commands/redirection/ManagedSystemValue.h"
#include "commands/redirection/TextRedirectionExec.h"
#include "commands/redirection/TextRedirectionRecord.h"
#include "commands/redirection/TextRedirectionSteps.h"
#include "core/ActivationMessage.h"
#include "core/CommandContext.h"
#include "core/MessageCatalog.h"
#include "core/OutputResult.h"
#include "cim/core/StartScope.h"
#include "help/Help.h"
#include "platform/Interruption.h"
#include "platform/TextCase.h"
#include "platform/UndoGuard.h"

#include <stdexcept>

namespace vantrel {

namespace {

// Runs the command word given for one access point: show, activate and disable are answered here,
// start and starttcr too when JSON is wanted, while text mode hands those two to the flow that
// runs a terminal program. The flows that enable something open a scope whose account records the
// changes sent. In start and starttcr a guard reads that account on the way out and disables again
// unless it was dismissed, which happens only once the start details are written. starttcr keeps a
// fixed order: the access point must be disabled, then it is enabled, the system rebooted and
// waited for, and only then are port, protocol and credential read.
constexpr std::uint16_t kJsonTextStateEnabled = 2;
constexpr std::uint16_t kJsonTextStateDisabled = 3;
constexpr std::uint16_t kJsonTextStateEnabledButOffline = 6;
constexpr const char* kJsonNotAvailable = "N/A";

pelk::IClient& jsonConnection() { return CommandContext::current().getConnection(); }

// Host, port, protocol and description; the credential fields are the caller's.
TCRStartDetails baseDetails(pelk::TextRedirectionContext& context, const TextProtocolNames& names)
{
    TCRStartDetails details;
    details.hostName = jsonConnection().getHostName();
    // The access point's own port number comes first, then the one from its TCP endpoint. With
    // neither, the text "N/A" stands in, so the port is text in this record: 23 becomes "23".
    const auto port = textRedirectionPort(context, pelk::readEndpointProtocol(context));
    details.port = port ? std::to_string(*port) : std::string(kJsonNotAvailable);
    details.protocol = names.name;
    details.otherTypeDescription = names.description;
    return details;
}

// The credential fields; the refusal of a one-time user name that the
// caller's terminal program could read as an option (ManagedSystemValue.h),
// else empty.
std::string fillCredential(TCRStartDetails& details, const std::string& userWithout)
{
    // No credential here means the system offers none, and the user name given by the caller is
    // used with the password "N/A".
    std::optional<OneTimeCredential> credential = readOneTimeCredential(jsonConnection());
    if (credential) {
        // Checked before any field is filled, so a refused user name leaves neither itself nor the
        // password in the details.
        if (std::string refusal = managedSystemValueRefusal(kOneTimeUserName, credential->remoteId);
            !refusal.empty()) {
            return refusal;
        }
        details.username = credential->remoteId;
        // The secret is copied out as plain text because the record has to carry it; the details
        // wipe their copy when destroyed.
        details.password = std::string(credential->secret.reveal());
        details.message = "OTP based TCR is successful.";
        return {};
    }
    details.username = userWithout;
    details.password = kJsonNotAvailable;
    details.message = "OTP based TCR is not supported. Provide credentials in Putty.";
    return {};
}

// Gives 0 or throws, so a caller that dismisses its undo guard after this call does so only when
// the details have gone out.
int answerDetails(const TCRStartDetails& details)
{
    // After a signal neither success nor the one-time password is given.
    platform::throwIfInterrupted();
    const TCRStartDetailsCollection collection(details);
    writeJson(&collection);
    return 0;
}

}  // namespace

CTextRedirectionJsonIo::CTextRedirectionJsonIo(pelk::TextRedirectionHolder context, std::int32_t instance)
    : context_(std::move(context)), instance_(instance)
{
}

int CTextRedirectionJsonIo::executeThis()
{
    CommandContext& context = CommandContext::current();
    if (!context.initialized) {
        throw std::runtime_error("CommandContext is not initialized. Call initialize() first.");
    }
    // A missing command word fails with -1 in both modes, even though text mode prints the help.
    if (context.words.empty()) {
        if (jsonOutput_) {
            reportResult(-1, "Invalid Command", "");
        } else {
            printTextRedirectionHelp({}, 0);
        }
        return -1;
    }
    const std::string word = context.words.front();
    // Only show is matched without regard to case: "SHOW" works, while "START" falls through to
    // the invalid command answer.
    if (platform::equalsIgnoringCase(word, "show")) return show();
    if (word == "activate") return activate();
    if (word == "disable") return disable();
    if (word == "start" || word == "starttcr") {
        if (jsonOutput_) {
            // start expects an access point that is already enabled; starttcr goes through
            // connect, which expects a disabled one and enables it itself.
            return word == "start" ? start() : connect(instance_);
        }
        CTextRedirectionExec exec(pelk::getTextRedirectionObjects(context_));
        return exec.runCommand(instance_);
    }
    reportResult(-1, CMessageCatalog::format(CatalogCode::InvalidCommand, word), "");
    return -1;
}

int CTextRedirectionJsonIo::show()
{
    // A negative instance means none was chosen and is shown as number 0.
    const TextRedirection_Dispatcher record =
        makeTextRedirectionDispatcher(pelk::readEndpointProtocol(*context_), instance_ < 0 ? 0 : instance_);
    if (jsonOutput_) {
        writeJson(&record);
    } else {
        record.print(CommandContext::current().getOptions().verbose);
    }
    return 0;
}

int CTextRedirectionJsonIo::activate()
{
    // Interrupted, the enable switches off what it switched on.
    const pelk::StartScope scope;
    try {
        // Judged by the state's text. A state the system does not give becomes empty, matches
        // neither case below and leads to the enable.
        const std::string state = pelk::readEndpointProtocol(*context_).EnabledStateText.value_or("");
        if (state == "Enabled") {
            reportResult(-1, "Another session is active.", "");
            return -1;
        }
        // Already waiting for a connection counts as success: nothing is sent and the result is 0.
        if (state == "Enabled but Offline") {
            reportResult(0, "Enabled state is in 'Enabled but Offline' state.", "");
            return 0;
        }
        pelk::activateTextRedirection(*context_);
        if (showActivationMessage) {
            reportResult(0, "Session activated successfully", "");
        }
        return 0;
    } catch (const platform::EInterrupted&) {
        // Passed on after the report, so that a signal ends the command instead of turning into a
        // plain -1.
        reportFailedUndos(scope.account(), instance_);
        throw;
    } catch (const std::exception& error) {
        // The failure is told first and the undos after it, so the answers read in the order of
        // cause and consequence.
        reportCaughtFailure(activateFailureHeading(error, instance_), error);
        reportUndosAfterRunningJob(error, scope.account(), instance_);
        return -1;
    }
}

int CTextRedirectionJsonIo::disable()
{
    try {
        pelk::disableTextRedirection(*context_);
        reportResult(0, "Session disabled successfully", "");
        return 0;
    } catch (const std::exception& error) {
        reportCaughtFailure("Disabling Session", error);
        return -1;
    }
}

int CTextRedirectionJsonIo::start()
{
    // A connect's activate and this start are one start: interrupted before
    // the details are given, what the activate enabled is switched off again.
    const pelk::StartScope scope;
    // Declared after the scope and therefore destroyed before it, so the account is still there
    // when the guard asks whether an undo is wanted.
    platform::UndoGuard activated([this, &scope] {
        if (scope.account().undoWanted()) {
            undoTextEnable(*context_, instance_);
        }
    });
    try {
        const pelk::TextRedirectionInfo info = pelk::readEndpointProtocol(*context_);
        if (failedReadsNoted()) {
            // One answer: the read that failed, not a state judged without it.
            return reportFailedReads();
        }
        // A state that is absent counts as 0, which matches none of the states tested below, so
        // the start goes on.
        const std::uint16_t requested = info.RequestedState.value_or(0);
        const std::uint16_t enabled = info.EnabledState.value_or(0);
        // One of the two states being 6 is enough to go on: requested 5 with enabled 6 passes.
        // Without a 6, enabled is tested before disabled, so requested 2 with enabled 3 is
        // answered as already active.
        if (requested != kJsonTextStateEnabledButOffline && enabled != kJsonTextStateEnabledButOffline) {
            if (requested == kJsonTextStateEnabled || enabled == kJsonTextStateEnabled) {
                reportResult(-1,
                             CMessageCatalog::format(CatalogCode::ConnectionAlreadyActive,
                                                     readTextProtocolNames(*context_).name),
                             "");
                return -1;
            }
            if (requested == kJsonTextStateDisabled || enabled == kJsonTextStateDisabled) {
                reportResult(-1,
                             "Error: Text Redirection is disabled, activate Text Redirection before retrying this "
                             "operation",
                             "");
                return -1;
            }
        }
        // startTcr has already answered with the reason. Returning without the dismiss lets the
        // guard undo what the account still has enabled.
        if (startTcr() != 0) {
            return -1;
        }
        activated.dismiss();
        return 0;
    } catch (const std::exception& error) {
        reportCaughtFailure("Starting redirection session", error);
        return -1;
    }
}

int CTextRedirectionJsonIo::startTcr()
{
    const TextProtocolNames names = readTextProtocolNames(*context_);
    if (names.name.empty() && names.description.empty()) {
        reportResult(0, "Error: Unknown Protocol", "");
        return -1;
    }
    // The description can decide as well as the name: "Other" described as "SSH" is ssh, while
    // "Other" with a description that is neither "SSH" nor "Telnet" stays other.
    const TextProtocolKind kind = classifyTextProtocol(names);
    if (kind == TextProtocolKind::unknown) {
        // Text mode refuses it with these words; the agent gets them too.
        return reportFailure("Error: Unknown Protocol");
    }
    TCRStartDetails details = baseDetails(*context_, names);
    // Only SSH asks for a one-time credential. If there is none, the user of the current
    // connection is offered in its place.
    if (kind == TextProtocolKind::ssh) {
        if (const std::string refusal = fillCredential(details, jsonConnection().getUser()); !refusal.empty()) {
            return reportFailure(refusal);
        }
    } else {
        details.username = jsonConnection().getUser();
        details.password = kJsonNotAvailable;
        details.message = "Provide target account credentials in the terminal.";
    }
    return answerDetails(details);
}

int CTextRedirectionJsonIo::rebootSilently(RebootReport& report)
{
    RebootHooks hooks;
    // Called when waking a sleeping system failed with a known outcome. The reboot carries on
    // after it, so this result can precede a start that succeeds.
    hooks.wakeFailed = [](const std::exception& error) { reportResult(-1, "powerOn, error", error.what()); };
    // A refused action that the next one makes up for is no failure of the
    // start: said with -v only, as in text mode.
    hooks.actionFailed = [](const char* word, const std::exception& error) {
        if (CommandContext::current().getOptions().verbose) {
            reportResult(-1, std::string(word) + ", error", error.what());
        }
    };
    try {
        // Tries powerCycle, powerReset and powerOn in turn and stops at the first one accepted. -1
        // means all three were refused, -2 that no computer system was listed.
        const int result = rebootManagedSystem(jsonConnection(), hooks, report);
        if (result == 0) {
            return 0;
        }
        // Each refusal overwrites the one before, so the reason shown after three refusals is that
        // of powerOn.
        reportResult(-1, "Error Rebooting the system",
                     result == -2 ? std::string("the system lists no computer system") : report.lastRefusal);
        return -1;
    } catch (const std::exception& error) {
        reportCaughtFailure("Error Rebooting the system", error);
        if (report.powerChangeNotKnown) {
            // Said once the undo the account wants has run: what went out, not what was meant to.
            const pelk::ChangeAccount& account = *pelk::ChangeAccount::current();
            // The guard in connect asks the same question when it runs later, so it goes by what
            // the account says after this undo.
            if (account.undoWanted()) {
                undoTextEnable(*context_, instance_);
            }
            reportResult(-1, rebootNotKnownText(account, instance_), "");
        }
        return -1;
    }
}

int CTextRedirectionJsonIo::connect(std::int32_t instance)
{
    // Ctrl+C, SIGTERM or a closed terminal undo as any failure does.
    const pelk::StartScope scope;
    // Every way out but the start details leaves what the account has enabled
    // disabled, as text mode does; said after the failure it undoes.
    platform::UndoGuard enabled([this, &scope, instance] {
        if (scope.account().undoWanted()) {
            undoTextEnable(*context_, instance);
        }
    });
    try {
        // An absent state is not equal to 3 either, so it is refused here, whereas start lets it
        // pass. Nothing has been changed at this point.
        if (pelk::readEndpointProtocol(*context_).EnabledState != kJsonTextStateDisabled) {
            reportResult(-1,
                         "Text Redirection state should be in disabled state to proceed with connect, disable Text "
                         "redirection state and retry.",
                         "");
            return -1;
        }
        // Caught apart from the later steps so that a failed enable gets its own heading and its
        // undos are reported.
        try {
            pelk::activateTextRedirection(*context_);
        } catch (const platform::EInterrupted&) {
            // No answer follows a signal: the agent reads an undo of the enable that failed here.
            reportFailedUndos(scope.account(), instance_);
            throw;
        } catch (const std::exception& error) {
            reportCaughtFailure(enableFailureHeading("Error: Activating Session", error, instance_),
                                error);
            reportUndosAfterRunningJob(error, scope.account(), instance_);
            return -1;
        }
        RebootReport report;
        if (rebootSilently(report) != 0) {
            return -1;
        }
        // Sleeps 7 seconds before each of at most 42 reads, 294 seconds in all besides the reads
        // themselves. Each read that finds the access point replaces context_ with a fresh one but
        // keeps the service, so the details below and the guard's disable work on the system as it
        // is after the boot.
        if (waitForTextConsole(jsonConnection(), instance, context_, {}) != 0) {
            reportResult(-1, "Error: System boot timed out after reboot", bootWaitTimeoutReason());
            return -1;
        }
        // Protocol and port are read again here, not carried over from before the reboot.
        TCRStartDetails details = baseDetails(*context_, readTextProtocolNames(*context_));
        // Known only after the reboot: refused, the start ends as any
        // failure does, its enable undone.
        if (const std::string refusal = fillCredential(details, kJsonNotAvailable); !refusal.empty()) {
            return reportFailure(refusal);
        }
        // A signal noticed in this call throws before the dismiss, so the guard still disables the
        // access point.
        const int answered = answerDetails(details);
        // The agent's terminal takes the session from here.
        enabled.dismiss();
        return answered;
    } catch (const std::exception& error) {
        reportCaughtFailure("Error : Starting redirection session in connect command.", error);
        return -1;
    }
}

int openTextRedirectionTarget(const TargetStep& step)
{
    return guardOpenStep(step, [&]() -> int {
        // The collector is given the chosen instance, so the first entry is the one to open; an
        // empty result is answered as not found.
        auto saps = collectClassInstances<pelk::CIM_TextRedirectionSAP>(
            step.options, pelk::getTextRedirectionService(&step.connection), step.instance);
        if (saps.empty()) {
            return reportTargetNotFound(step);
        }
        // The target lives on this frame, so the rest of the path has to be walked before the
        // lambda returns.
        CTextRedirectionJsonIo target(pelk::makeTextRedirectionContext(*saps.front()), step.instance);
        return continueWalk(step, target);
    });
}

int enumerateTextRedirections(TargetType type)
{
    // The collector and the record maker are template arguments: the first reads each access
    // point, the second turns it into the record that show uses too.
    return enumerateInstances<pelk::collectTextRedirectionInfo, makeTextRedirectionDispatcher>(type);
}

}  // namespace vantrel
