// The KVM session start sequence.
#include "cim/profiles/KVMSessionStart.h"

#include "cim/core/ChangeAccount.h"
#include "cim/core/ChangeWords.h"
#include "cim/core/KVMValueMaps.h"
#include "cim/core/SecondaryRead.h"
#include "cim/core/classes/CIM_ComputerSystem.h"
#include "cim/profiles/KVMRedirection.h"
#include "cim/profiles/KVMViewerChoice.h"
#include "cim/services/ComputerSystemInfo.h"
#include "cim/core/WaitReads.h"
#include "cim/services/PowerManagementService.h"
#include "cim/services/RedirectionEnable.h"
#include "platform/Clock.h"
#include "platform/Interruption.h"
#include "platform/UndoGuard.h"
#include "wsman/ClientLogStreams.h"
#include "wsman/PelkError.h"

#include <chrono>
#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace pelk {

namespace {

using std::chrono::seconds;

constexpr std::uint16_t kKVMStateEnabled = 2;
constexpr std::uint16_t kKVMStateDisabled = 3;
constexpr std::uint16_t kKVMStateEnabledButOffline = 6;
constexpr int kKVMBootPolls = 49;
constexpr int kKVMFinalPolls = 50;
constexpr int kKVMDisabledAllowance = 3;
constexpr auto kKVMPollPause = seconds(6);
constexpr auto kKVMConsentPause = seconds(2);
constexpr auto kKVMAfterRestart = seconds(10);
constexpr auto kKVMWakeWait = seconds(30);
// The user's answer is waited for as long as the final wait lasts (50 polls
// 6 seconds apart): a system that never leaves "consent requested" must not
// hold the command for ever.
constexpr auto kKVMConsentLimit = seconds(300);
constexpr int kKVMBootTimeout = 30;
constexpr const char* kKVMPowerChange = "RequestPowerStateChange";

void kvmProgress(const std::string& text) { kvmProgressStream() << text << std::flush; }
// The progress line ends on its own stream: a line end written elsewhere
// would leave the next step's text run on after this one.
void kvmProgressLineEnd() { kvmProgress("\n"); }
void kvmStep(int step, int steps, const char* text)
{
    kvmProgress("[" + std::to_string(step) + "/" + std::to_string(steps) + text);
}
void kvmError(const std::string& text) { kvmErrorStream() << text << std::endl; }
void kvmInfo(const std::string& text) { kvmInfoStream() << text << std::endl; }
std::string kvmReasonOf(const std::exception& error)
{
    if (const auto* clientError = dynamic_cast<const EPELKError*>(&error)) return clientError->reason();
    return error.what();
}

// How the user sees the access point's state when a start cannot tell it.
std::string kvmShowWords(std::int32_t instance)
{
    return "see it with '-t kvmredirection[" + std::to_string(instance < 0 ? 0 : instance) + "] show'";
}

bool kvmKindSkipsRestart(std::int32_t kind, bool rebootRequested)
{
    return kind == 4 || ((kind == 2 || kind == 6) && !rebootRequested);
}

// Restores the client's request time-out on every way out of the boot wait.
class KVMTimeoutScope {
public:
    KVMTimeoutScope(IClient* client, int seconds) : client_(client), saved_(client->getTimeout())
    {
        client_->setTimeout(seconds);
    }
    ~KVMTimeoutScope() { client_->setTimeout(saved_); }
    KVMTimeoutScope(const KVMTimeoutScope&) = delete;
    KVMTimeoutScope& operator=(const KVMTimeoutScope&) = delete;

private:
    IClient* client_;
    int saved_;
};

struct KVMStart {
    IClient* client;
    std::int32_t instance;
    bool verbose;
    std::int32_t kind = 0;
    int steps = 4;
    std::string protocol;
    // The failure of a wait whose reads failed up to its end: the start ends
    // with it once the access point is disabled again.
    std::exception_ptr waitFailure = nullptr;
};

// The end of a wait that did not get its answer: the last read's failure
// when that read failed (no reply is no time-out of the system), else the
// time-out.
bool endKVMWait(KVMStart& start, const WaitReads& reads)
{
    if (reads.lastFailed()) {
        start.waitFailure = reads.lastFailure();
        return false;
    }
    kvmError("KVM Redirection timed out");
    return false;
}

void reportKVMSAPState(const KVMStart& start, const std::string& protocol, std::uint16_t state)
{
    if (start.verbose) {
        kvmInfo("Protocol = " + protocol + ", SAP state = " + std::to_string(state));
    }
}

bool checkKVMDisabled(const KVMStart& start)
{
    KVMRedirectionHandle handle = selectKVMRedirectionSAP(start.client, start.instance, start.verbose);
    if (handle.empty()) {
        kvmError("KVM Redirection get enable state failed");
        return false;
    }
    std::uint16_t state = 0;
    try {
        const KVMRedirectionInfo info = getKVMRedirectionInfo(handle);
        state = info.EnabledState.value_or(0);
        reportKVMSAPState(start, info.KVMProtocolText.value_or(""), state);
    } catch (const std::exception& error) {
        // A read that failed ends the start with its reason, not as a state it did not read.
        rethrowUnlessAbsent(error);
        if (start.verbose) kvmError(std::string("Error: ") + error.what());
    }
    if (state != kKVMStateDisabled) {
        kvmError("KVM Redirection enable state not disabled. Wait for SAP to disable, to initiate KVM");
        return false;
    }
    return true;
}

bool enableKVMStep(const KVMStart& start, bool winRE)
{
    // A signal during the reads before it: the enable is not sent, nor said to be.
    platform::throwIfInterrupted();
    kvmStep(1, start.steps, "] Enabling KVM SAP ...");
    const int attempts = (start.kind == 4 || start.kind == 5) ? 3 : 1;
    try {
        for (int attempt = 0; attempt < attempts; ++attempt) {
            const bool enabled = winRE ? activateWinREKVMSAP(start.client, start.verbose, start.instance)
                                       : activateKVMSAP(start.client, start.verbose, start.instance);
            if (enabled) {
                kvmProgress(".");
                kvmProgress(" done");
                kvmProgressLineEnd();
                return true;
            }
        }
    } catch (const std::exception& error) {
        if (!failedWithoutChange(error)) {
            kvmProgressLineEnd();
            const ChangeAccount* account = ChangeAccount::current();
            // The enable went out and its reply was lost: nothing more is sent, and what is left is said.
            if (account != nullptr && account->anyNotKnown()) {
                kvmError("Enabling KVM SAP - its state is not known; " + kvmShowWords(start.instance));
            } else if (dynamic_cast<const EJobEndNotSeen*>(&error) != nullptr) {
                // The system may still enable it: the start's undo asks it off.
                const std::string sap = "CIM_KVMRedirectionSAP";
                kvmError("Enabling KVM SAP - " +
                         askedOffWords(account != nullptr ? classesToAskOff(*account) : std::vector<std::string>{sap},
                                       start.instance, sap));
            }
            throw;
        }
        // A read on the way failed: nothing was enabled, and the reason is said.
        kvmProgressLineEnd();
        kvmError("KVM Redirection enable failed");
        kvmError("Reason: " + kvmReasonOf(error));
        if (start.verbose) kvmError(error.what());
        return false;
    }
    kvmError("KVM Redirection enable failed");
    return false;
}

// One read of the consent state into `status`; false when the user refused
// or did not answer.
bool readKVMConsent(const KVMStart& start, std::uint32_t& status)
{
    KVMRedirectionHandle handle = selectKVMRedirectionSAP(start.client, start.instance, start.verbose);
    if (handle.empty()) {
        return true;
    }
    // The snapshot alone: the record's service values are not needed on every poll.
    status = handle->snapshot().OperatingStatus.value_or(0);
    if (start.verbose) kvmInfo("Operating status = " + std::to_string(status));
    if (status == kKVMConsentNoInput) {
        kvmError("KVM Redirection failed. User consent not provided by user");
        return false;
    }
    if (status == kKVMConsentNotGranted) {
        kvmError("KVM Redirection failed. User consent rejection by user");
        return false;
    }
    return true;
}

bool waitForKVMConsent(KVMStart& start, std::uint32_t& status)
{
    platform::Clock& clock = platform::clock();
    const auto deadline = clock.now() + kKVMConsentLimit;
    WaitReads reads;
    while (true) {
        bool answered = true;
        const bool read = reads.poll([&] { answered = readKVMConsent(start, status); },
                                     [&start](const std::exception& error) {
                                         if (start.verbose) kvmError(error.what());
                                     });
        if (!answered) return false;
        if (read && status != kKVMConsentRequested) return true;
        if (clock.now() >= deadline) return endKVMWait(start, reads);
        clock.sleepFor(kKVMConsentPause);
    }
}

bool kvmBootFinished(const KVMStart& start, std::uint16_t state)
{
    const bool enabledEnds = start.kind == 2 || start.kind == 3 || start.kind == 5 || start.kind == 6;
    return (enabledEnds && state == kKVMStateEnabled) ||
           (state != kKVMStateEnabledButOffline && start.protocol != "VNC-RFB-AMF");
}

bool waitForKVMBoot(KVMStart& start)
{
    kvmStep(3, 4, "] Waiting for the system to boot ");
    KVMTimeoutScope timeout(start.client, kKVMBootTimeout);
    const auto pause = start.kind == 5 ? platform::Clock::Duration::zero() : platform::Clock::Duration(kKVMPollPause);
    std::uint16_t state = kKVMStateEnabledButOffline;
    start.protocol.clear();
    WaitReads reads;
    for (int poll = 0; poll < kKVMBootPolls; ++poll) {
        kvmProgress(".");
        platform::clock().sleepFor(pause);
        reads.poll(
            [&] {
                KVMRedirectionHandle handle = selectKVMRedirectionSAP(start.client, start.instance, start.verbose);
                if (!handle.empty()) {
                    state = handle->snapshot().EnabledState.value_or(0);
                    start.protocol = handle->getKVMProtocol();
                    reportKVMSAPState(start, start.protocol, state);
                }
            },
            [&start](const std::exception& error) {
                if (start.verbose) kvmError(std::string("No response to request: ") + error.what());
            });
        if (kvmBootFinished(start, state)) return true;
    }
    return endKVMWait(start, reads);
}

// A three-step start has no boot wait to have read the protocol; an access
// point without one must not fail the poll that only reports it.
std::string protocolOrEmpty(KVMRedirectionHandle& handle)
{
    try {
        return handle->getKVMProtocol();
    } catch (const std::exception&) {
        return {};
    }
}

bool waitForKVMEnabled(KVMStart& start, int step)
{
    int allowance = kKVMDisabledAllowance;
    WaitReads reads;
    for (int poll = 0; poll < kKVMFinalPolls; ++poll) {
        bool found = false;
        std::uint16_t state = 0;
        const bool read = reads.poll(
            [&] {
                KVMRedirectionHandle handle = selectKVMRedirectionSAP(start.client, start.instance, start.verbose);
                if (handle.empty()) return;
                found = true;
                state = handle->snapshot().EnabledState.value_or(0);
                // The protocol is only said: it is not read for a start that says nothing.
                if (start.verbose) {
                    reportKVMSAPState(start, start.protocol.empty() ? protocolOrEmpty(handle) : start.protocol,
                                      state);
                }
            },
            [&start](const std::exception& error) {
                if (start.verbose) kvmError(error.what());
            });
        if (read && !found) continue;
        if (read) {
            kvmProgress(".");
            if (state == kKVMStateEnabled) {
                kvmProgress("done");
                kvmProgressLineEnd();
                // After a signal no viewer follows, nor is said to.
                platform::throwIfInterrupted();
                kvmProgress("[" + std::to_string(step) + "/" + std::to_string(start.steps) +
                            "] Ready to launch KVM Viewer ...");
                kvmProgressLineEnd();
                return true;
            }
            if (state == kKVMStateDisabled) {
                if (allowance == 0) {
                    kvmError("KVM SAP state Disabled");
                    return false;
                }
                --allowance;
                if (start.verbose) {
                    kvmInfo("KVM SAP state Disabled, allowed attempts remaining in this state: " +
                            std::to_string(allowance));
                }
            }
        }
        platform::clock().sleepFor(kKVMPollPause);
    }
    return endKVMWait(start, reads);
}

// Everything after the enable; false leaves the access point enabled.
bool runKVMStartAfterEnable(KVMStart& start, std::uint32_t& operatingStatus)
{
    if (!waitForKVMConsent(start, operatingStatus)) return false;
    // A signal during the consent's reads: no next step is begun, nor said to be; the undo follows.
    platform::throwIfInterrupted();
    if (start.steps == 3) {
        kvmStep(2, 3, "] Initializing OS KVM ");
        return waitForKVMEnabled(start, 3);
    }
    kvmStep(2, 4, "] Rebooting the system ...");
    std::string refusal;
    int rebooted = -1;
    try {
        rebooted = rebootForKVM(start.client, start.verbose, refusal);
    } catch (const std::exception&) {
        const ChangeAccount* account = ChangeAccount::current();
        if (account != nullptr && account->powerChangeNotKnown()) {
            // The start's ending asks the enable off exactly when the account wants the undo.
            kvmError("Whether the system restarts is not known: " +
                     (account->undoWanted() ? askedOffWords(classesToAskOff(*account), start.instance)
                                            : "KVM Redirection is left enabled; " + kvmShowWords(start.instance)));
        }
        throw;
    }
    if (rebooted != 0) {
        kvmError("KVM Redirection reboot failed");
        if (!refusal.empty()) kvmError("Reason: " + refusal);
        return false;
    }
    platform::clock().sleepFor(kKVMAfterRestart);
    return waitForKVMBoot(start) && waitForKVMEnabled(start, 4);
}

// A failed start would otherwise leave the access point enabled, and the
// next start is refused until the system disables it. An undo goes out after
// a signal too; when it fails, what is left is said with its reason.
void disableKVMAfterFailedStart(const KVMStart& start)
{
    const platform::InterruptDeferral undoing;
    const ChangeAccount* account = ChangeAccount::current();
    const std::size_t mark = account != nullptr ? account->mark() : 0;
    try {
        // Where the start's enable went: no read first, which could fail and leave it on.
        const std::vector<CCIMObjectPath> enabled =
            account != nullptr ? account->outstandingElements() : std::vector<CCIMObjectPath>{};
        for (const CCIMObjectPath& path : enabled) {
            disableElementAt(start.client, path, "CIM_KVMRedirectionSAP::disable");
        }
        if (enabled.empty()) {
            KVMRedirectionHandle handle = selectKVMRedirectionSAP(start.client, start.instance, start.verbose);
            if (!handle.empty()) handle->disable();
        }
    } catch (const std::exception& error) {
        const std::string show = kvmShowWords(start.instance);
        // Only a disable that went out unanswered leaves the state not known; a read before it changed nothing;
        // and an enable still in the making leaves it as its job does, which nobody knows.
        const bool disableSent = account == nullptr || account->sentSince(mark, "RequestStateChange");
        const bool inTheMaking = account != nullptr && changeInTheMaking(*account, "CIM_KVMRedirectionSAP");
        kvmError((failedWithoutChange(error) || !disableSent) && !inTheMaking
                     ? "Disabling KVM SAP - the access point is left enabled; " + show
                     : "Disabling KVM SAP - its state is not known; " + show);
        kvmError("Reason: " + kvmReasonOf(error));
        if (start.verbose) kvmError(error.what());
    }
}

// The command's account (every command run opens one; a start without one
// keeps its own).
ChangeAccount& kvmAccount(std::optional<ChangeAccount>& own)
{
    if (ChangeAccount::current() == nullptr) own.emplace();
    return *ChangeAccount::current();
}

bool activateKVMWith(IClient* client, bool verbose, std::int32_t instance, int (CIM_KVMRedirectionSAP::*change)())
{
    const ChangeAccount* account = ChangeAccount::current();
    const std::size_t mark = account != nullptr ? account->mark() : 0;
    try {
        KVMRedirectionHandle handle = selectKVMRedirectionSAP(client, instance, verbose);
        if (handle.empty()) {
            // A listing that came back empty because it failed is no missing access point.
            const EnumerationFailure failure = client->lastEnumerationFailure();
            if (!failure.reason.empty() && readOutcome(failure.status) != ReadOutcome::absent) {
                throwEnumerationFailure(failure);
            }
            return false;
        }
        if (verbose) kvmInfo("Protocol = " + handle->getKVMProtocol());
        ((*handle).*change)();
        return true;
    } catch (const std::exception& error) {
        // The enable may have been made: it is not sent again. A read that failed is no refusal of it.
        if (!failedWithoutChange(error)) throw;
        if (account != nullptr && !account->sentSince(mark, "RequestStateChange")) throw;
        kvmError("KVM Redirection enable failed. Check if another KVM session is in progress.");
        kvmError("Reason: " + kvmReasonOf(error));
        if (verbose) kvmError(error.what());
        return false;
    }
}

CIMHandle<CIM_ComputerSystem> kvmSystemAt(CIMEnumerationCursor& cursor)
{
    return CIMHandle<CIM_ComputerSystem>(std::make_unique<CIM_ComputerSystem>(getComputerSystem(cursor)));
}

CIMHandle<CIM_ComputerSystem> firstKVMSystem(IClient* client)
{
    CIMEnumerationCursor cursor = CIM_ComputerSystem::enumerate(client);
    return kvmSystemAt(cursor);
}

// Powers a sleeping system on and waits for it; true when it was asleep.
bool wakeForKVM(const CIMHandle<CIM_ComputerSystem>& system)
{
    const std::uint16_t power = readComputerSystemPowerState(system).power.PowerState.value_or(0);
    if (power != 3 && power != 4) return false;
    const ChangeAccount* account = ChangeAccount::current();
    const std::size_t mark = account != nullptr ? account->mark() : 0;
    try {
        requestPowerStateChange(system, 2, "powerOn");
        kvmInfo("sleep to power on ... ");
        platform::clock().sleepFor(kKVMWakeWait);
    } catch (const std::exception& error) {
        // Only a refused power-on lets the reboot go on; a failed read ends it.
        if (account == nullptr || !account->sentSince(mark, kKVMPowerChange) || !failedWithoutChange(error)) throw;
        kvmError(std::string("powerOn, error: ") + error.what());
    }
    return true;
}

// 1 accepted, 0 refused, -1 threw; `refusal` is why it was not accepted.
int tryKVMPowerAction(const CIMHandle<CIM_ComputerSystem>& system, bool verbose, std::uint16_t state,
                      const char* name, std::string& refusal)
{
    const ChangeAccount* account = ChangeAccount::current();
    const std::size_t mark = account != nullptr ? account->mark() : 0;
    try {
        if (requestPowerStateChange(system, state, name) != 0) {
            refusal = std::string(name) + ": Not Supported";
            return 0;
        }
        kvmProgress("done");
        kvmProgressLineEnd();
        return 1;
    } catch (const std::exception& error) {
        if (account == nullptr || !account->sentSince(mark, kKVMPowerChange)) throw;
        if (!failedWithoutChange(error)) throw;
        if (verbose) kvmError(std::string(name) + ", error: " + error.what());
        refusal = kvmReasonOf(error);
        return -1;
    }
}

// Everything after the state check: the kind's number of steps, the enable
// and what follows it.
bool startAfterCheck(KVMStart& start, bool rebootRequested, std::uint32_t& operatingStatus, bool winRE)
{
    start.steps = kvmKindSkipsRestart(start.kind, rebootRequested) ? 3 : 4;
    std::optional<ChangeAccount> own;
    const ChangeAccount& account = kvmAccount(own);
    // Every way out but a start that is ready, an interruption too, switches
    // off what the account has enabled; nothing when a change of it is not known.
    platform::UndoGuard enabled([&start, &account] {
        if (account.undoWanted()) disableKVMAfterFailedStart(start);
    });
    if (!enableKVMStep(start, winRE)) return false;
    const bool started = runKVMStartAfterEnable(start, operatingStatus);
    if (started) {
        // After a signal the access point is not left for a viewer.
        platform::throwIfInterrupted();
        enabled.dismiss();
        return true;
    }
    if (start.waitFailure) {
        // Only reads failed: what the system did is known, and it is undone before the start ends with the
        // read's reason.
        enabled.runNow();
        std::rethrow_exception(start.waitFailure);
    }
    return false;
}

}  // namespace

bool activateKVMSAP(IClient* client, bool verbose, std::int32_t instance)
{
    return activateKVMWith(client, verbose, instance, &CIM_KVMRedirectionSAP::activate);
}

bool activateWinREKVMSAP(IClient* client, bool verbose, std::int32_t instance)
{
    return activateKVMWith(client, verbose, instance, &CIM_KVMRedirectionSAP::activateWinRE);
}

int rebootForKVM(IClient* client, bool verbose, std::string& refusal)
{
    // A failed read is raised here, not noted for the command's end: it ends the reboot with its reason,
    // and the caller undoes the enable.
    const RaisingReads raising;
    std::optional<ChangeAccount> own;
    const ChangeAccount& account = kvmAccount(own);
    try {
        CIMEnumerationCursor listed = CIM_ComputerSystem::enumerate(client);
        if (listed.isEnd()) {
            refusal = "the system lists no computer system";
            return -2;
        }
        CIMHandle<CIM_ComputerSystem> system = kvmSystemAt(listed);
        if (wakeForKVM(system)) system = firstKVMSystem(client);
        const std::size_t mark = account.mark();
        try {
            if (powerCycle(system) == 0) {
                kvmProgress("done");
                kvmProgressLineEnd();
                return 0;
            }
            refusal = "powerCycle: Not Supported";
        } catch (const std::exception& error) {
            // A read of the action that failed is no refusal of it: it ends the reboot; and after a change
            // not known the system may be restarting already: another action would restart it again.
            if (!account.sentSince(mark, kKVMPowerChange) || !failedWithoutChange(error)) throw;
            if (verbose) kvmError(std::string("powerCycle, error: ") + error.what());
            refusal = kvmReasonOf(error);
        }
        if (tryKVMPowerAction(system, verbose, 10, "powerReset", refusal) == 1) return 0;
        return tryKVMPowerAction(system, verbose, 2, "powerOn", refusal) == 1 ? 0 : -1;
    } catch (const std::exception& error) {
        // After a signal a read that failed on the way is no reboot that failed: no power change went out
        // whose outcome is not known, and the start ends by the signal.
        if (!account.powerChangeNotKnown()) platform::throwIfInterrupted();
        kvmError("Rebooting the system");
        if (verbose) kvmError(error.what());
        // The system may be restarting already: another action would restart it again.
        if (account.powerChangeNotKnown()) throw;
        refusal = kvmReasonOf(error);
        return -1;
    }
}

bool startKVMRedirectionOfKind(IClient* client, std::int32_t instance, std::int32_t kind, bool rebootRequested,
                               bool verbose, std::uint32_t& operatingStatus, bool winRE)
{
    KVMStart start{client, instance, verbose, kind, 4, {}};
    if (!checkKVMDisabled(start)) return false;
    return startAfterCheck(start, rebootRequested, operatingStatus, winRE);
}

bool startKVMRedirection(IClient* client, std::int32_t instance, bool rebootRequested, bool verbose,
                         std::uint32_t& operatingStatus, bool winRE)
{
    KVMStart start{client, instance, verbose, 0, 4, {}};
    if (!checkKVMDisabled(start)) return false;
    start.kind = detectKVMKind(client, verbose, instance);
    return startAfterCheck(start, rebootRequested, operatingStatus, winRE);
}

void disableKVMSAP(IClient* client, bool verbose, std::int32_t instance)
{
    disableKVMAfterFailedStart(KVMStart{client, instance, verbose, 0, 4, {}});
}

}  // namespace pelk
