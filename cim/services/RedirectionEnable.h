// The two-step enable that text and USB redirection share: the service, then
// the access point it governs. An access point that refuses must not leave
// the service on that the enable switched on a moment before.
#pragma once

#include "cim/core/classes/CIM_EnabledLogicalElement.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace pelk {

// An access point refused its enable and the service enabled a step before
// could not be switched off again. what() gives the refusal's reason, then
// whether the service is left enabled (the undo was refused) or its state is
// not known (the undo's reply was lost). failedWithoutChange is false for it.
class EServiceEnableNotUndone : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Requests Enabled (2) on `service`, then on `accessPoint`; a non-zero answer
// throws EFunctionReturnedWithFailure named `serviceOperation` or
// `accessPointOperation`. When the access point refuses (failedWithoutChange)
// and the service was not Enabled before, the service is asked for Disabled (3)
// again and the refusal passes on; EServiceEnableNotUndone when that fails.
// After any other failure nothing more is sent: what the system did is not known.
// `serviceName` names the service in EServiceEnableNotUndone's text.
void enableServiceThenAccessPoint(CIM_EnabledLogicalElement& service, CIM_EnabledLogicalElement& accessPoint,
                                  const std::string& serviceOperation, const std::string& accessPointOperation,
                                  const std::string& serviceName);

// Requests `state` on `element`; a non-zero answer throws
// EFunctionReturnedWithFailure(operation) with the answer's text.
void requestRedirectionState(CIM_EnabledLogicalElement& element, std::uint16_t state, const std::string& operation);

}  // namespace pelk
