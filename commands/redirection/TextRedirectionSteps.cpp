// The shared steps of the text redirection flows.
#include "commands/redirection/TextRedirectionSteps.h"

#include "cim/core/CIMHandle.h"
#include "cim/core/ChangeAccount.h"
#include "cim/core/ChangeWords.h"
#include "cim/core/SecondaryRead.h"
#include "cim/core/WaitReads.h"
#include "cim/core/classes/CIM_ComputerSystem.h"
#include "cim/services/ComputerSystemInfo.h"
#include "cim/services/PowerManagementService.h"
#include "cim/services/RedirectionEnable.h"
#include "cim/services/SharedCredential.h"
#include "commands/FailureReport.h"
#include "commands/redirection/EnableFailure.h"
#include "platform/Clock.h"
#include "platform/Interruption.h"
#include "wsman/IClient.h"
#include "wsman/PelkError.h"

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

namespace vantrel {

namespace {

constexpr int kBootWaitRounds = 42;
constexpr auto kBootWaitInterval = std::chrono::seconds(7);
constexpr auto kWakeWait = std::chrono::seconds(30);
constexpr std::uint16_t kStateEnabledButOffline = 6;
constexpr std::uint16_t kTextFlowOther = 1;
constexpr std::uint16_t kServiceFoundEnabled = 2;

template <class Hook, class... Args>
void callHook(const Hook& hook, Args&&... args)
{
    if (hook) {
        hook(std::forward<Args>(args)...);
    }
}

constexpr const char* kPowerChange = "RequestPowerStateChange";

// The command's account (every command run opens one).
pelk::ChangeAccount& startAccount()
{
    pelk::ChangeAccount* account = pelk::ChangeAccount::current();
    if (account == nullptr) {
        throw std::logic_error("a start runs without an account of its changes");
    }
    return *account;
}

pelk::CIMHandle<pelk::CIM_ComputerSystem> systemAt(pelk::CIMEnumerationCursor& cursor)
{
    return pelk::CIMHandle<pelk::CIM_ComputerSystem>(
        std::make_unique<pelk::CIM_ComputerSystem>(pelk::getComputerSystem(cursor)));
}

pelk::CIMHandle<pelk::CIM_ComputerSystem> freshSystem(pelk::IClient& connection)
{
    auto cursor = pelk::CIM_ComputerSystem::enumerate(&connection);
    return systemAt(cursor);
}

// Whether the system accepted `action`; false when it refused it. Any other
// failure passes on: a power change whose outcome is not known (the system
// may be restarting already, and another action would restart it again), and
// a read of the action that failed before its change went out, which ends the
// reboot with its reason rather than pass for a refusal.
bool tryPowerAction(std::uint32_t (*action)(const pelk::CIMHandle<pelk::CIM_ComputerSystem>&), const char* word,
                    const pelk::CIMHandle<pelk::CIM_ComputerSystem>& system, const RebootHooks& hooks,
                    RebootReport& report)
{
    pelk::ChangeAccount& account = startAccount();
    const std::size_t mark = account.mark();
    try {
        if (action(system) == 0) {
            return true;
        }
        // The only answer other than a throw: the cycle's states are not supported.
        report.lastRefusal = std::string(word) + ": Not Supported";
        return false;
    } catch (const std::exception& error) {
        if (!account.sentSince(mark, kPowerChange) || account.powerChangeNotKnown()) {
            report.powerChangeNotKnown = account.powerChangeNotKnown();
            throw;
        }
        report.lastRefusal = reasonOf(error);
        callHook(hooks.actionFailed, word, error);
        return false;
    }
}

// A listing of the systems that came back empty because it failed raises
// that failure: it is no system without a computer system.
void throwIfSystemListingFailed(pelk::IClient& connection)
{
    const pelk::EnumerationFailure failure = connection.lastEnumerationFailure();
    if (!failure.reason.empty() && pelk::readOutcome(failure.status) != pelk::ReadOutcome::absent) {
        pelk::throwEnumerationFailure(failure);
    }
}

std::string textShowWords(std::int32_t instance)
{
    return "'-t textredirection[" + std::to_string(instance < 0 ? 0 : instance) + "] show'";
}

constexpr const char* kClosingServiceClass = "CIM_TextRedirectionService";

// An undo begun at `mark` of the start's account that failed with `error`;
// `found`, what it would have disabled after that the start found enabled.
void reportTextUndoFailure(const std::exception& error, std::int32_t instance, std::size_t mark,
                           const std::vector<std::string>& found = {})
{
    reportCaughtFailure(pelk::failedUndoSince(pelk::ChangeAccount::current(), mark, error, "CIM_TextRedirectionSAP",
                                              instance, found)
                            .words,
                        error);
}

// The service a session's closing disable would have gone to after the
// access point, found enabled and sent nothing since `mark`: a start after a
// separate activate leaves it on when that disable stops, whoever enabled it.
std::vector<std::string> serviceLeftByUndo(const pelk::TextRedirectionContext& context,
                                           const pelk::ChangeAccount* account, std::size_t mark)
{
    if (!context.service || context.service->snapshot().EnabledState != kServiceFoundEnabled) {
        return {};
    }
    if (account != nullptr) {
        const std::vector<pelk::ChangeRequest>& requests = account->requests();
        for (std::size_t place = mark; place < requests.size(); ++place) {
            const pelk::ChangeRequest& request = requests[place];
            if (request.elementClass() == kClosingServiceClass && request.outcome != pelk::ChangeOutcome::notSent) {
                return {};
            }
        }
    }
    return {kClosingServiceClass};
}

}  // namespace

TextProtocolNames readTextProtocolNames(pelk::TextRedirectionContext& context)
{
    TextProtocolNames names;
    // A protocol the system does not name stays empty; a read that failed
    // ends the step with its reason rather than pass for no protocol.
    try {
        names.name = pelk::getProtocolIFType(context);
    } catch (const std::exception& error) {
        pelk::rethrowUnlessAbsent(error);
        names.name.clear();
    }
    try {
        names.description = pelk::getProtocolDescription(context);
    } catch (const std::exception& error) {
        pelk::rethrowUnlessAbsent(error);
        names.description.clear();
    }
    return names;
}

TextProtocolKind classifyTextProtocol(const TextProtocolNames& names)
{
    if (names.name == "SSH" || names.description == "SSH") {
        return TextProtocolKind::ssh;
    }
    if (names.name == "Telnet" || names.description == "Telnet") {
        return TextProtocolKind::telnet;
    }
    if (names.name == "Other") {
        return TextProtocolKind::other;
    }
    return TextProtocolKind::unknown;
}

std::optional<std::uint32_t> textRedirectionPort(pelk::TextRedirectionContext& context,
                                                 const pelk::TextRedirectionInfo& info)
{
    if (info.PortNumber) {
        return info.PortNumber;
    }
    return pelk::getTCPProtocolEndpoint(context);
}

std::optional<OneTimeCredential> readOneTimeCredential(pelk::IClient& connection)
{
    pelk::CCIMInstance instance(nullptr, false);
    if (!pelk::readSharedCredential(&connection, {"raw", "ei", "CIM_sharedcredential"}, instance)) {
        return std::nullopt;
    }
    return OneTimeCredential{pelk::getRemoteID(instance), pelk::getSecret(instance)};
}

namespace {

int rebootSteps(pelk::IClient& connection, const RebootHooks& hooks, RebootReport& report)
{
    auto listed = pelk::CIM_ComputerSystem::enumerate(&connection);
    if (listed.isEnd()) {
        throwIfSystemListingFailed(connection);
        return -2;
    }
    // The system just listed serves the power state, the wake and the power
    // action; only a system woken meanwhile is listed afresh.
    pelk::CIMHandle<pelk::CIM_ComputerSystem> system = systemAt(listed);
    const pelk::ComputerSystemInfo info = pelk::readComputerSystemPowerState(system);
    const std::uint16_t powerState = info.power.PowerState.value_or(0);
    if (powerState == 3 || powerState == 4) {
        pelk::ChangeAccount& account = startAccount();
        const std::size_t mark = account.mark();
        try {
            pelk::powerOn(system);
            callHook(hooks.waking);
            platform::clock().sleepFor(kWakeWait);
        } catch (const std::exception& error) {
            if (!account.sentSince(mark, kPowerChange) || account.powerChangeNotKnown()) {
                report.powerChangeNotKnown = account.powerChangeNotKnown();
                throw;
            }
            callHook(hooks.wakeFailed, error);
        }
        system = freshSystem(connection);
    }
    if (tryPowerAction(pelk::powerCycle, "powerCycle", system, hooks, report) ||
        tryPowerAction(pelk::powerReset, "powerReset", system, hooks, report) ||
        tryPowerAction(pelk::powerOn, "powerOn", system, hooks, report)) {
        return 0;
    }
    return -1;
}

}  // namespace

int rebootManagedSystem(pelk::IClient& connection, const RebootHooks& hooks, RebootReport& report)
{
    try {
        return rebootSteps(connection, hooks, report);
    } catch (const std::exception&) {
        // After a signal a read that failed on the way is no reboot that failed: unless a power change went out
        // whose outcome is not known, the start ends by the signal.
        const pelk::ChangeAccount* account = pelk::ChangeAccount::current();
        if (account == nullptr || !account->powerChangeNotKnown()) {
            platform::throwIfInterrupted();
        }
        throw;
    }
}

std::string rebootNotKnownText(const pelk::ChangeAccount& account, std::int32_t instance)
{
    const std::vector<std::string> askedOff = pelk::classesAskedOff(account);
    if (!askedOff.empty()) {
        return "Whether the system restarts is not known: " + pelk::askedOffWords(askedOff, instance);
    }
    const std::vector<std::string> leftOn = pelk::classesLeftOn(account);
    return "Whether the system restarts is not known: " +
           (leftOn.empty() ? "Text Redirection is left enabled; see it with " + textShowWords(instance)
                           : pelk::leftEnabledWords(leftOn, instance));
}

TextUndoResult undoTextEnable(pelk::TextRedirectionContext& context, std::int32_t instance)
{
    // An undo goes out after a signal too, and finishes.
    const platform::InterruptDeferral undoing;
    const pelk::ChangeAccount* account = pelk::ChangeAccount::current();
    const std::size_t mark = account != nullptr ? account->mark() : 0;
    try {
        pelk::disableTextRedirection(context);
        return TextUndoResult::done;
    } catch (const std::exception& error) {
        // After a lost reply the disable is not sent again: it may have been
        // made. A read that failed before any disable went out left it as it
        // was: enabled.
        const bool disableSent = account == nullptr || account->sentSince(mark, "RequestStateChange");
        const bool notKnown = !pelk::failedWithoutChange(error) && disableSent;
        reportTextUndoFailure(error, instance, mark, serviceLeftByUndo(context, account, mark));
        return notKnown ? TextUndoResult::notKnown : TextUndoResult::refused;
    }
}

TextUndoResult undoTextEnableAt(pelk::IClient& connection, std::int32_t instance)
{
    const platform::InterruptDeferral undoing;
    const pelk::ChangeAccount* account = pelk::ChangeAccount::current();
    if (account == nullptr) {
        return TextUndoResult::done;
    }
    const std::size_t mark = account->mark();
    // Where the account's enables went, the access point first: no listing
    // that could fail and leave them on.
    try {
        for (const pelk::CCIMObjectPath& path : account->outstandingElements()) {
            pelk::disableElementAt(&connection, path, path.getClassName() + "::disable");
        }
        return TextUndoResult::done;
    } catch (const std::exception& error) {
        const bool notKnown = !pelk::failedWithoutChange(error);
        reportTextUndoFailure(error, instance, mark);
        return notKnown ? TextUndoResult::notKnown : TextUndoResult::refused;
    }
}

int waitForTextConsole(pelk::IClient& connection, std::int32_t instance, pelk::TextRedirectionHolder& holder,
                       const BootWaitHooks& hooks)
{
    std::uint16_t lastState = kStateEnabledButOffline;
    const std::int32_t position = instance < 0 ? 0 : instance;
    pelk::WaitReads reads;
    for (int round = 0; round < kBootWaitRounds; ++round) {
        callHook(hooks.round);
        platform::clock().sleepFor(kBootWaitInterval);
        bool ready = false;
        reads.poll(
            [&] {
                auto cursor = pelk::getTextRedirectionService(&connection);
                for (std::int32_t skipped = 0; skipped < position && !cursor.isEnd(); ++skipped) {
                    cursor.next();
                }
                if (cursor.isEnd()) {
                    callHook(hooks.noAccessPoint);
                    lastState = kStateEnabledButOffline;
                    return;
                }
                pelk::TextRedirectionHolder fresh = pelk::makeTextRedirectionContext(pelk::getTextRedirectionSAP(cursor));
                // The service the start enabled stays where its disable goes.
                if (holder) {
                    fresh->service = std::move(holder->service);
                }
                holder = std::move(fresh);
                const pelk::TextRedirectionInfo info = pelk::readEndpointProtocol(*holder);
                lastState = info.EnabledState.value_or(0);
                ready = info.TextFlowType.value_or(0) != kTextFlowOther || info.OtherTextFlowType == "READY";
                callHook(hooks.read, lastState, ready || lastState != kStateEnabledButOffline);
            },
            [&hooks](const std::exception& error) { callHook(hooks.failed, error); });
        if (ready || lastState != kStateEnabledButOffline) {
            return 0;
        }
    }
    reads.raiseLastFailure();
    return -1;
}

std::string bootWaitTimeoutReason()
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(kBootWaitInterval).count();
    return "the access point stayed Enabled but Offline and did not report ready in " +
           std::to_string(kBootWaitRounds) + " reads, " + std::to_string(seconds) + " seconds apart";
}

}  // namespace vantrel
