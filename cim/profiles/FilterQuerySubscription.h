// Subscribing to indications with a query filter on a resource URI (the
// sensor's event subscription).
#pragma once

#include "wsman/IClient.h"

#include <cstdint>
#include <string>

namespace pelk {

// Subscribes through the client with every setting passed on unchanged; the
// subscription's identifier ("N/A" when none came back). The client's
// EConnectionFailed and ECIMError pass on.
std::string subscribeWithFilterQuery(IClient* client, const std::string& notifyTo, std::uint32_t deliveryMode,
                                     float heartbeatInterval, float expirationTimeout, const std::string& dialect,
                                     const std::string& query, const std::string& resourceURI);

}  // namespace pelk
