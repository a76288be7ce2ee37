// The service-then-access-point enable of text and USB redirection.
#include "cim/services/RedirectionEnable.h"

#include "cim/core/ChangeAccount.h"
#include "cim/core/MethodCalls.h"
#include "platform/Interruption.h"
#include "wsman/PelkError.h"

#include <exception>
#include <optional>

namespace pelk {

namespace {

constexpr std::uint16_t kRedirectionEnabled = 2;
constexpr std::uint16_t kRedirectionDisabled = 3;

std::string reasonText(const std::exception& error)
{
    if (const auto* clientError = dynamic_cast<const EPELKError*>(&error)) {
        return clientError->reason();
    }
    return error.what();
}

// Whether the one disable sent since `mark` was made.
bool disableMadeSince(const ChangeAccount& account, std::size_t mark)
{
    const std::vector<ChangeRequest>& requests = account.requests();
    return requests.size() == mark + 1 && requests.back().outcome == ChangeOutcome::made;
}

}  // namespace

void requestRedirectionState(CIM_EnabledLogicalElement& element, std::uint16_t state, const std::string& operation)
{
    const std::uint32_t result = element.requestStateChange(state);
    if (result != 0) {
        throw EFunctionReturnedWithFailure(operation, CIM_EnabledLogicalElement::getResultText(result),
                                           static_cast<int>(result));
    }
}

void enableServiceThenAccessPoint(CIM_EnabledLogicalElement& service, CIM_EnabledLogicalElement& accessPoint,
                                  const std::string& serviceOperation, const std::string& accessPointOperation,
                                  const std::string& serviceName, const std::string& accessPointName)
{
    // A service that was on already is another session's to switch off.
    const bool serviceWasEnabled = service.snapshot().EnabledState == kRedirectionEnabled;
    try {
        requestRedirectionState(service, kRedirectionEnabled, serviceOperation);
    } catch (const EJobEndNotSeen&) {
        // In the making: the ending asks it off, as the account holds it.
        throw;
    } catch (const std::exception& error) {
        if (failedWithoutChange(error)) {
            throw;
        }
        throw EEnableNotKnown(reasonText(error), "the state of the " + serviceName + " is not known");
    }
    try {
        requestRedirectionState(accessPoint, kRedirectionEnabled, accessPointOperation);
    } catch (const EJobEndNotSeen&) {
        throw;
    } catch (const std::exception& refusal) {
        if (!failedWithoutChange(refusal)) {
            // Disabling the service under an access point whose state is not
            // known would be a change made blind: it stays on, and is said.
            std::string state = "the state of the " + accessPointName + " is not known";
            if (!serviceWasEnabled) {
                state += ", and the " + serviceName + " it enabled is left enabled";
            }
            throw EEnableNotKnown(reasonText(refusal), state);
        }
        if (serviceWasEnabled) {
            throw;
        }
        try {
            const platform::InterruptDeferral undoing;
            requestRedirectionState(service, kRedirectionDisabled, serviceOperation);
        } catch (const std::exception& undo) {
            const std::string left = failedWithoutChange(undo)
                                         ? "; the " + serviceName + " it enabled is left enabled: "
                                         : "; the state of the " + serviceName + " it enabled is not known: ";
            throw EServiceEnableNotUndone(reasonText(refusal) + left + reasonText(undo));
        }
        throw;
    }
}

void enableInterruptibly(CIM_EnabledLogicalElement& service, CIM_EnabledLogicalElement& accessPoint,
                         const std::string& serviceOperation, const std::string& accessPointOperation,
                         const std::string& serviceName, const std::string& accessPointName)
{
    std::optional<ChangeAccount> own;
    if (ChangeAccount::current() == nullptr) {
        own.emplace();
    }
    ChangeAccount& account = *ChangeAccount::current();
    try {
        enableServiceThenAccessPoint(service, accessPoint, serviceOperation, accessPointOperation, serviceName,
                                     accessPointName);
        // A signal that came while the last job was settled: the enable is
        // taken back rather than reported done.
        platform::throwIfInterrupted();
    } catch (const platform::EInterrupted&) {
        undoEnableByAccount(account, service, accessPoint);
        throw;
    } catch (const std::exception& error) {
        // A job whose end was not seen (still running when its wait ended,
        // not named, or not read): what it may yet turn on is asked off all
        // the same.
        if (platform::interruptSignal() != 0 || dynamic_cast<const EJobEndNotSeen*>(&error) != nullptr) {
            undoEnableByAccount(account, service, accessPoint);
        }
        throw;
    }
}

void disableElementAt(IClient* client, const CCIMObjectPath& path, const std::string& operation)
{
    CIM_EnabledLogicalElement element{CCIMInstance(path)};
    element.initialize(client);
    requestRedirectionState(element, kRedirectionDisabled, operation);
}

void undoEnableByAccount(const ChangeAccount& account, CIM_EnabledLogicalElement& service,
                         CIM_EnabledLogicalElement& accessPoint)
{
    const platform::InterruptDeferral undoing;
    // What the account says was made or is in the making, never what a read
    // finds: a job still running reads as the state before it.
    for (CIM_EnabledLogicalElement* element : {&accessPoint, &service}) {
        // A change not known: nothing more goes out on its account.
        if (account.anyNotKnown()) {
            return;
        }
        if (!account.outstanding(element->getObjectPath().getClassName())) {
            continue;
        }
        const std::size_t mark = account.mark();
        try {
            element->requestStateChange(kRedirectionDisabled);
        } catch (const std::exception&) {
            // Entered in the account as the undo's outcome; its ending says it.
        }
        // As the disable of a session: a disable that did not go through
        // (refused, lost, or its job not ended) ends the undo, and the service
        // under an access point left enabled stays as it is, said so.
        if (!disableMadeSince(account, mark)) {
            return;
        }
    }
}

}  // namespace pelk
