// Subscriptions: their filter and destination, unsubscribe and renew.
#include "cim/services/IndicationSubscriptions.h"

#include "cim/core/CIMHandle.h"
#include "cim/core/ReferencedInstance.h"
#include "cim/core/SameInstance.h"
#include "cim/core/SecondaryRead.h"
#include "wsman/PelkError.h"

#include <exception>

namespace pelk {

namespace {

// The text of the reference's Name key; none when either is missing.
std::optional<std::string> referencedName(const std::optional<CCIMObjectPath>& reference)
{
    if (!reference) {
        return std::nullopt;
    }
    try {
        std::string name = reference->getKey("Name").validData().toString();
        return name.empty() ? std::nullopt : std::optional<std::string>(std::move(name));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// True when the reference holds a "Name" key with an empty text: a handler
// left without a name, for which nothing is read.
bool namedEmpty(const CCIMObjectPath& reference)
{
    try {
        return reference.getKey("Name").validData().toString().empty();
    } catch (const std::exception&) {
        return false;
    }
}

// Follows the handler reference itself: a destination whose name merely
// resembles the handler's would name another listener's address. A handler
// reference that names no instance (no key, or one the system answers it has
// none of) is a failed read, never a subscription without a destination.
std::optional<std::string> handlerDestination(const CIM_AbstractIndicationSubscription& subscription,
                                              const CCIMObjectPath& handler)
{
    IClient* client = subscription.getClient();
    return readOrNothing(shownClassName(handler.getClassName()), [&]() -> std::optional<std::string> {
        const CCIMInstance destination = instanceAtReference(client, handler, kGetInstanceFlags, {});
        COALObject listener(destination);
        return listener.readStringProperty("Destination");
    });
}

}  // namespace

IndicationSubscriptionInfo makeIndicationSubscriptionInfo(const CIM_AbstractIndicationSubscription& subscription)
{
    IndicationSubscriptionInfo info;
    static_cast<CIM_AbstractIndicationSubscriptionSnapshot&>(info) = subscription.snapshot();
    info.FilterName = referencedName(subscription.readReferenceProperty("Filter"));
    const std::optional<CCIMObjectPath> handler = subscription.readReferenceProperty("Handler");
    if (handler && !namedEmpty(*handler)) {
        info.Destination = handlerDestination(subscription, *handler);
    }
    return info;
}

void CIM_AbstractIndicationSubscription::unsubscribe(const CIMHandle<CIM_AbstractIndicationSubscription>& subscription)
{
    subscription->getClient()->unsubscribe(subscription->getObjectPath());
}

void CIM_AbstractIndicationSubscription::renew(const CIMHandle<CIM_AbstractIndicationSubscription>& subscription,
                                               const std::string& expiry)
{
    subscription->getClient()->renew(subscription->getObjectPath(), expiry);
}

}  // namespace pelk
