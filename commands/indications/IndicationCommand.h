// The "indication" command of text mode: creates filters, filter collections
// and listener destinations, subscribes through a filter, a filter
// collection or a query, and ends or renews a listed subscription.
#pragma once

#include "cim/services/SubscriptionRequest.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vantrel {

using IndicationWords = std::vector<std::string>;

// The resource URI that stands for every class: where a query subscription
// goes when the user names no resource.
inline constexpr const char* kAllClassesUri = "http://schemas.dmtf.org/wbem/wscim/1/*";

// Runs the thread's command; 0 or -1.
int doIndication();

// "push" 0, "pushack" 1, "pushbatch" 2, "pull" 3; any other word 0.
std::uint16_t lookupDeliveryMode(const std::string& word);

// The six optional settings words from `start` on (EndTo, encoding, locale,
// bookmarks, heartbeat, retry count); "NULL" or a missing word leaves a
// setting unset.
void applySubscriptionSettings(pelk::SubscriptionRequest& request, const IndicationWords& words, std::size_t start);

// Whether the last run of the command asked for verbose output.
bool indicationVerbose();

// The handlers of the three subscribe forms, for the interactive dialogue.
int staticSubscribe(const IndicationWords& words);
int dynamicSubscribe(const IndicationWords& words);
int collectionSubscribe(const IndicationWords& words);

}  // namespace vantrel
