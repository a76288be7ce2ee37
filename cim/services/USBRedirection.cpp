// USB redirection access points and their service.
#include "cim/services/USBRedirection.h"

#include "cim/core/SecondaryRead.h"
#include "wsman/PelkError.h"

#include <algorithm>

namespace pelk {

namespace {

void requestUSBStateOrThrow(CIM_EnabledLogicalElement& element, std::uint16_t state, const char* operation)
{
    const std::uint32_t result = element.requestStateChange(state);
    if (result != 0) {
        throw EFunctionReturnedWithFailure(operation, CIM_EnabledLogicalElement::getResultText(result),
                                           static_cast<int>(result));
    }
}

CIM_USBRedirectionService usbServiceAccepting(const USBRedirectionSAPHolder& holder, std::uint16_t state,
                                              const char* name)
{
    CIM_USBRedirectionService service(CCIMInstance(nullptr, false));
    if (!findUSBRedirectionService(holder, service) || !isUSBRedirectionStateSupported(holder, service, state)) {
        throwNotSupported(name);
    }
    return service;
}

CIM_USBRedirectionSAP& heldSAP(const USBRedirectionSAPHolder& holder)
{
    if (!holder.sap) {
        throw std::logic_error("COALObject::getClient() called before initialize()");
    }
    return *holder.sap;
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
    holder->enumerationDeadline = 0;
}

bool findUSBRedirectionService(const USBRedirectionSAPHolder& holder, CIM_USBRedirectionService& service)
{
    IClient* client = heldSAP(holder).getClient();
    CIMEnumerationCursor cursor = CIM_USBRedirectionService::enumerate(client);
    if (cursor.isEnd()) {
        return false;
    }
    service = cursor.get<CIM_USBRedirectionService>();
    return service.hasRequestedStatesSupported();
}

bool isUSBRedirectionStateSupported(const USBRedirectionSAPHolder& holder, CIM_USBRedirectionService& service,
                                    std::uint16_t state)
{
    if (!findUSBRedirectionService(holder, service)) {
        return false;
    }
    const std::vector<std::uint16_t> states = service.getRequestedStatesSupported();
    return std::find(states.begin(), states.end(), state) != states.end();
}

bool getUSBRedirectionServiceModes(const USBRedirectionSAPHolder& holder, std::vector<std::string>& modes)
{
    CIM_USBRedirectionService service(CCIMInstance(nullptr, false));
    if (findUSBRedirectionService(holder, service)) {
        modes = service.getRequestedStatesSupportedText();
    }
    return !modes.empty();
}

int activateUSBRedirection(const USBRedirectionSAPHolder& holder)
{
    CIM_USBRedirectionService service = usbServiceAccepting(holder, 2, "activate");
    requestUSBStateOrThrow(service, 2, "CIM_USBRedirectionService::RequestStateChange");
    requestUSBStateOrThrow(heldSAP(holder), 2, "CIM_USBRedirectionSAP::RequestStateChange");
    return 0;
}

void disableUSBRedirection(const USBRedirectionSAPHolder& holder)
{
    CIM_USBRedirectionService service = usbServiceAccepting(holder, 3, "disable");
    requestUSBStateOrThrow(heldSAP(holder), 3, "CIM_USBRedirectionSAP::RequestStateChange");
    requestUSBStateOrThrow(service, 3, "CIM_USBRedirectionService::RequestStateChange");
}

}  // namespace pelk
