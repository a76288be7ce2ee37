// The KVM access point's protocol text and its four state changes. A state
// change is refused before the managed system is asked when the access point
// lists no requested states at all; which state is asked for is not checked
// against that list.
#include "cim/core/KVMValueMaps.h"
#include "cim/core/SecondaryRead.h"
#include "cim/core/classes/CIM_KVMRedirectionSAP.h"
#include "wsman/PelkError.h"

namespace pelk {

namespace {

constexpr std::uint16_t kKVMOtherProtocol = 1;
constexpr std::uint16_t kKVMRequestEnable = 2;
constexpr std::uint16_t kKVMRequestDisable = 3;
constexpr std::uint16_t kKVMRequestWinRE = 32768;
constexpr std::uint16_t kKVMRequestStopWinRE = 32769;

int requestKVMState(CIM_KVMRedirectionSAP& sap, std::uint16_t state, const char* name)
{
    if (!sap.hasRequestedStatesSupported()) {
        throwNotSupported(name);
    }
    const std::uint32_t result = sap.requestStateChange(state);
    if (result != 0) {
        throw EFunctionReturnedWithFailure(name, CIM_EnabledLogicalElement::getResultText(result),
                                           static_cast<int>(result));
    }
    return 0;
}

}  // namespace

std::string CIM_KVMRedirectionSAP::getKVMProtocol()
{
    const std::uint16_t protocol = getUint16Property("KVMProtocol");
    if (protocol == kKVMOtherProtocol) {
        return getStringProperty("OtherKVMProtocol");
    }
    return kvmProtocolText(protocol);
}

int CIM_KVMRedirectionSAP::activate()
{
    return requestKVMState(*this, kKVMRequestEnable, "CIM_KVMRedirectionSAP::activate");
}

int CIM_KVMRedirectionSAP::activateWinRE()
{
    return requestKVMState(*this, kKVMRequestWinRE, "CIM_KVMRedirectionSAP::activateWinRE");
}

int CIM_KVMRedirectionSAP::disable()
{
    return requestKVMState(*this, kKVMRequestDisable, "CIM_KVMRedirectionSAP::disable");
}

int CIM_KVMRedirectionSAP::disableWinREKVM()
{
    return requestKVMState(*this, kKVMRequestStopWinRE, "CIM_KVMRedirectionSAP::disableWinREKVM");
}

}  // namespace pelk
