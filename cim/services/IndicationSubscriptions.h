// What a subscription shows beside its own properties: the name of its
// filter and the address its listener destination delivers to.
#pragma once

#include "cim/services/classes/CIM_AbstractIndicationSubscription.h"

#include <optional>
#include <string>

namespace pelk {

struct IndicationSubscriptionInfo : CIM_AbstractIndicationSubscriptionSnapshot {
    // The Name key of the Filter reference.
    std::optional<std::string> FilterName;
    // The Destination of the very listener destination the Handler reference
    // names, read through that reference (one Get).
    std::optional<std::string> Destination;
};

// The snapshot with the filter's name and the handler's destination. A
// reference that is missing, or has no Name key (the filter) or an empty one
// (the handler), leaves its field absent; a handler reference that names no
// instance (no key, or one the system has none of) is a failed read of its
// class (SecondaryRead.h); a lost connection reaches the caller.
IndicationSubscriptionInfo makeIndicationSubscriptionInfo(const CIM_AbstractIndicationSubscription& subscription);

}  // namespace pelk
