// USB redirection access points and their service.
#include "cim/services/USBRedirection.h"

#include "cim/core/SecondaryRead.h"
#include "cim/services/RedirectionEnable.h"
#include "wsman/PelkError.h"

#include <algorithm>
#include <utility>

namespace pelk {

namespace {

// Switches USB redirection on and off through two managed objects: the redirection service and the
// access point kept in a holder. Service lookups get their client from the held access point, so a
// holder without one cannot reach the service. Activation finds a service that accepts state 2,
// stores it in the holder and enables both objects; disabling reuses that stored service or looks
// for one that accepts state 3. The copy and reset helpers carry over or clear the flags and
// deadline that the waits share through the same holder.
void requestUSBStateOrThrow(CIM_EnabledLogicalElement& element, std::uint16_t state, const char* operation)
{
    const std::uint32_t result = element.requestStateChange(state);
    if (result != 0) {
        throw EFunctionReturnedWithFailure(operation, CIM_EnabledLogicalElement::getResultText(result),
                                           static_cast<int>(result));
    }
}

// Starts from a placeholder around a null instance, which the check overwrites with the first
// listed service. Only that first service is asked whether it accepts the state.
CIM_USBRedirectionService usbServiceAccepting(const USBRedirectionSAPHolder& holder, std::uint16_t state,
                                              const char* name)
{
    CIM_USBRedirectionService service(CCIMInstance(nullptr, false));
    if (!isUSBRedirectionStateSupported(holder, service, state)) {
        throwNotSupported(name);
    }
    return service;
}

// A const holder still yields a modifiable access point, because constness does not reach through
// the unique_ptr; disableUSBRedirection relies on this to send its request.
CIM_USBRedirectionSAP& heldSAP(const USBRedirectionSAPHolder& holder)
{
    if (!holder.sap) {
        throw std::logic_error("COALObject::getClient() called before initialize()");
    }
    return *holder.sap;
}

// The first USB redirection service, copied into `service`; false when the
// system has none. Its capabilities are not read here.
bool firstUSBRedirectionService(const USBRedirectionSAPHolder& holder, CIM_USBRedirectionService& service)
{
    IClient* client = heldSAP(holder).getClient();
    CIMEnumerationCursor cursor = CIM_USBRedirectionService::enumerate(client);
    // On an empty enumeration `service` is left untouched, so a caller's placeholder must not be
    // used after false.
    if (cursor.isEnd()) {
        return false;
    }
    service = cursor.get<CIM_USBRedirectionService>();
    return true;
}

}  // namespace

USBRedirectionSAPHolderPtr cloneUSBRedirectionSAPHolder(const USBRedirectionSAPHolder* source)
{
    auto holder = std::make_unique<USBRedirectionSAPHolder>();
    if (source == nullptr) {
        return holder;
    }
    if (source->sap) {
        holder->sap = std::make_unique<CIM_USBRedirectionSAP>(*source->sap);
    }
    if (source->service) {
        holder->service = std::make_unique<CIM_USBRedirectionService>(*source->service);
    }
    // The atomics are loaded one by one, so the copy is a consistent set only while no wait is
    // writing to the source.
    holder->manageable = source->manageable.load();
    holder->enumerationDone = source->enumerationDone.load();
    holder->enumerationResult = source->enumerationResult.load();
    holder->enumerationDeadline = source->enumerationDeadline.load();
    return holder;
}

USBRedirectionSAPHolderPtr makeUSBRedirectionSAPHolder(const CIM_USBRedirectionSAP& sap)
{
    auto holder = std::make_unique<USBRedirectionSAPHolder>();
    holder->sap = std::make_unique<CIM_USBRedirectionSAP>(sap);
    return holder;
}

void resetUSBREnumerationState(USBRedirectionSAPHolderPtr& holder)
{
    if (!holder) {
        holder = std::make_unique<USBRedirectionSAPHolder>();
    }
    holder->manageable = false;
    holder->enumerationDone = false;
    holder->enumerationResult = false;
    // Zero makes the next wait compute a new deadline, and the cleared enumerationDone lets it
    // poll again instead of returning the stored outcome.
    holder->enumerationDeadline = 0;
}

bool findUSBRedirectionService(const USBRedirectionSAPHolder& holder, CIM_USBRedirectionService& service)
{
    return firstUSBRedirectionService(holder, service) && service.hasRequestedStatesSupported();
}

// The states are read once: a service whose capabilities list none accepts
// no state, as findUSBRedirectionService would have told first.
bool isUSBRedirectionStateSupported(const USBRedirectionSAPHolder& holder, CIM_USBRedirectionService& service,
                                    std::uint16_t state)
{
    if (!firstUSBRedirectionService(holder, service)) {
        return false;
    }
    const std::vector<std::uint16_t> states = service.getRequestedStatesSupported();
    // With states {2, 3} a request for 2 is accepted and one for 6 refused; an empty list refuses
    // every state.
    return std::find(states.begin(), states.end(), state) != states.end();
}

bool getUSBRedirectionServiceModes(const USBRedirectionSAPHolder& holder, std::vector<std::string>& modes)
{
    CIM_USBRedirectionService service(CCIMInstance(nullptr, false));
    if (firstUSBRedirectionService(holder, service)) {
        if (std::vector<std::string> texts = service.getRequestedStatesSupportedText(); !texts.empty()) {
            modes = std::move(texts);
        }
    }
    // Entries the caller left in `modes` also make this true, so the answer describes the service
    // only when the list was passed in empty.
    return !modes.empty();
}

int activateUSBRedirection(USBRedirectionSAPHolder& holder)
{
    CIM_USBRedirectionService service = usbServiceAccepting(holder, 2, "activate");
    // Stored before the enable is attempted, so the holder still names the service to switch off
    // when the enable throws.
    holder.service = std::make_unique<CIM_USBRedirectionService>(service);
    enableInterruptibly(service, heldSAP(holder), "CIM_USBRedirectionService::RequestStateChange",
                        "CIM_USBRedirectionSAP::RequestStateChange", "USB Redirection service",
                        "USB Redirection access point");
    return 0;
}

void disableUSBRedirection(const USBRedirectionSAPHolder& holder)
{
    // The service is settled before the access point is touched: when no service accepts state 3,
    // the exception leaves both unchanged.
    CIM_USBRedirectionService service = holder.service ? *holder.service : usbServiceAccepting(holder, 3, "disable");
    // A refusal here throws, and the service then gets no request.
    requestUSBStateOrThrow(heldSAP(holder), 3, "CIM_USBRedirectionSAP::RequestStateChange");
    requestUSBStateOrThrow(service, 3, "CIM_USBRedirectionService::RequestStateChange");
}

}  // namespace pelk
