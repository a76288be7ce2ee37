// The shared steps of the text redirection flows.
#include "commands/redirection/TextRedirectionSteps.h"

#include "cim/core/CIMHandle.h"
#include "cim/core/SecondaryRead.h"
#include "cim/core/WaitReads.h"
#include "cim/core/classes/CIM_ComputerSystem.h"
#include "cim/services/ComputerSystemInfo.h"
#include "cim/services/PowerManagementService.h"
#include "cim/services/SharedCredential.h"
#include "platform/Clock.h"
#include "wsman/PelkError.h"

#include <chrono>
#include <memory>

namespace vantrel {

namespace {

constexpr int kBootWaitRounds = 42;
constexpr auto kBootWaitInterval = std::chrono::seconds(7);
constexpr auto kWakeWait = std::chrono::seconds(30);
constexpr std::uint16_t kStateEnabledButOffline = 6;
constexpr std::uint16_t kTextFlowOther = 1;

template <class Hook, class... Args>
void callHook(const Hook& hook, Args&&... args)
{
    if (hook) {
        hook(std::forward<Args>(args)...);
    }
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

// Whether the system accepted `action`; false when it refused it. A failure
// whose outcome is not known passes on: the system may be restarting
// already, and another action would restart it again.
bool tryPowerAction(std::uint32_t (*action)(const pelk::CIMHandle<pelk::CIM_ComputerSystem>&), const char* word,
                    const pelk::CIMHandle<pelk::CIM_ComputerSystem>& system, const RebootHooks& hooks)
{
    try {
        return action(system) == 0;
    } catch (const std::exception& error) {
        if (!pelk::failedWithoutChange(error)) {
            throw;
        }
        callHook(hooks.actionFailed, word, error);
        return false;
    }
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

int rebootManagedSystem(pelk::IClient& connection, const RebootHooks& hooks)
{
    auto listed = pelk::CIM_ComputerSystem::enumerate(&connection);
    if (listed.isEnd()) {
        return -2;
    }
    // The system just listed serves the power state, the wake and the power
    // action; only a system woken meanwhile is listed afresh.
    pelk::CIMHandle<pelk::CIM_ComputerSystem> system = systemAt(listed);
    const pelk::ComputerSystemInfo info = pelk::readComputerSystemPowerState(system);
    const std::uint16_t powerState = info.power.PowerState.value_or(0);
    if (powerState == 3 || powerState == 4) {
        try {
            pelk::powerOn(system);
            callHook(hooks.waking);
            platform::clock().sleepFor(kWakeWait);
        } catch (const std::exception& error) {
            if (!pelk::failedWithoutChange(error)) {
                throw;
            }
            callHook(hooks.wakeFailed, error);
        }
        system = freshSystem(connection);
    }
    if (tryPowerAction(pelk::powerCycle, "powerCycle", system, hooks) ||
        tryPowerAction(pelk::powerReset, "powerReset", system, hooks) ||
        tryPowerAction(pelk::powerOn, "powerOn", system, hooks)) {
        return 0;
    }
    return -1;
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
                holder = pelk::makeTextRedirectionContext(pelk::getTextRedirectionSAP(cursor));
                const pelk::TextRedirectionInfo info = pelk::readEndpointProtocol(*holder);
                lastState = info.EnabledState.value_or(0);
                callHook(hooks.read, lastState);
                ready = info.TextFlowType.value_or(0) != kTextFlowOther || info.OtherTextFlowType == "READY";
            },
            [&hooks](const std::exception& error) { callHook(hooks.failed, error); });
        if (ready || lastState != kStateEnabledButOffline) {
            return 0;
        }
    }
    reads.raiseLastFailure();
    return -1;
}

}  // namespace vantrel
