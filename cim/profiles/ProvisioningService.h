// The maker's provisioning service (Norvex_ProvisioningService) and the state
// change that removes the system's provisioning data ("unown").
#pragma once

#include "cim/profiles/MakerMethodCall.h"
#include "platform/Secret.h"

#include <string>

namespace pelk {

inline constexpr const char* kProvisioningServiceClass = "Norvex_ProvisioningService";
inline constexpr const char* kUnownRequestedState = "32771";

// The service's keys as the service itself reports them. The token opens the
// service to whoever holds it, so it is a secret: never printed or logged.
struct ProvisioningKeys {
    std::string name;
    platform::Secret token;
};

// The keys of the first service instance (a missing property stays empty).
// ECIMError when the system has no such service; ECIMInvalidData for an
// unusable value, EInvalidValueObject for a token that is not a string.
ProvisioningKeys readProvisioningKeys(IClient* client);

// RequestStateChange with RequestedState 32771 on the service named by the
// keys; the reply as the firmware gave it.
MakerMethodReply requestUnown(IClient* client, const ProvisioningKeys& keys);

}  // namespace pelk
