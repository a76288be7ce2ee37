// The settings of one WS-Eventing subscription, as the twelve ordered
// argument texts the client's subscribeWithArguments reads ("NULL" for a
// setting not given), and the two ways of subscribing with them.
#pragma once

#include "cim/core/COALObject.h"
#include "wsman/IClient.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pelk {

struct SubscriptionRequest {
    SubscriptionRequest(std::string notifyTo, std::uint16_t deliveryMode);

    // Keeps a count above 0 only.
    void setConnectionRetryCount(long count);
    // Appends the twelve arguments to `arguments` and gives a copy of them.
    std::vector<std::string> toArguments();

    std::vector<std::string> arguments;
    std::string notifyTo;
    std::string endTo;
    // 0 push, 1 push with acknowledgement, 2 batched push, 3 pull.
    std::uint16_t deliveryMode;
    // 4 UTF-8, 5 UTF-16, any other value none.
    std::uint16_t encoding = 0;
    std::string expires;
    std::string heartbeat;
    std::string locale;
    // Any text asks for bookmarks.
    std::string sendBookmarks;
    std::string connectionRetryCount;
    std::string resourceUri;
    std::string query;
    // "CQL" and "WQL" stand for their dialect URIs; any other text is the dialect.
    std::string queryLanguage;
};

// Subscribes through an existing filter or filter collection; the
// subscription's identifier ("N/A" when the system names none).
std::string subscribeToFilter(IClient* client, const COALObject& filter, SubscriptionRequest& request);

// Subscribes to the request's resource URI with its query as the filter.
std::string subscribeToResource(IClient* client, SubscriptionRequest& request);

}  // namespace pelk
