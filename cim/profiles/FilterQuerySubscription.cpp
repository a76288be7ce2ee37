// The query-filter subscription.
#include "cim/profiles/FilterQuerySubscription.h"

namespace pelk {

std::string subscribeWithFilterQuery(IClient* client, const std::string& notifyTo, std::uint32_t deliveryMode,
                                     float heartbeatInterval, float expirationTimeout, const std::string& dialect,
                                     const std::string& query, const std::string& resourceURI)
{
    // The path's class name is the resource URI itself: the client sends it
    // as it stands.
    const std::string identifier = client->subscribe(CCIMObjectPath("", resourceURI), notifyTo, deliveryMode,
                                                     heartbeatInterval, expirationTimeout, dialect, query);
    return identifier.empty() ? "N/A" : identifier;
}

}  // namespace pelk
