// The output records of the indication targets: filters, filter
// collections, alert (listener) destinations and subscriptions.
#pragma once

#include "cim/services/IndicationSubscriptions.h"
#include "cim/services/classes/CIM_FilterCollection.h"
#include "cim/services/classes/CIM_IndicationFilter.h"
#include "cim/services/classes/CIM_ListenerDestination.h"
#include "commands/TargetRecord.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vantrel {

// Holds one instance per record, ready for output, for each of the four kinds of indication
// object. A record starts with empty members; the matching make function gives it its identity and
// values, and after that the code works through the TargetRecord interface, calling toJson or
// print. The members are public because the make functions, which are free functions, fill them
// directly.
class IndicationFilter_Dispatcher : public TargetRecord {
public:
    void toJson(Json::Value& out) const override;
    void print(bool verbose) const override;

    std::string systemCreationClassName;
    std::string systemName;
    std::string creationClassName;
    std::string name;
    std::string query;
    std::string queryLanguage;
    std::string sourceNamespace;
    std::string elementName;
    // A text and not a bool, so that it can also say that the system gave no answer.
    std::string individualSubscriptionSupported;
};

// The smallest of the records; its text output shows two of the three members.
class FilterCollection_Dispatcher : public TargetRecord {
public:
    void toJson(Json::Value& out) const override;
    void print(bool verbose) const override;

    // Set to a fixed text by the make function, not read from the system.
    std::string name;
    std::string instanceId;
    std::string collectionName;
};

// Describes a listener that receives indications; destination is where they are sent.
class AlertDestination_Dispatcher : public TargetRecord {
public:
    void toJson(Json::Value& out) const override;
    void print(bool verbose) const override;

    std::string systemCreationClassName;
    std::string systemName;
    std::string creationClassName;
    std::string name;
    std::string elementName;
    std::string destination;
    // Holds wording from the snapshot, as protocol does, not a numeric code.
    std::string persistenceType;
    std::string protocol;
};

// The intervals and the count keep their full unsigned width.
class IndicationSubscription_Dispatcher : public TargetRecord {
public:
    void toJson(Json::Value& out) const override;
    void print(bool verbose) const override;

    std::string name;
    std::string filterName;
    std::string destination;
    std::string otherOnFatalErrorPolicy;
    std::string otherSubscriptionState;
    std::string onFatalErrorPolicy;
    std::string repeatNotificationPolicy;
    std::string subscriptionState;
    // Empty means that the system gave no value, which differs from 0; the same holds for the
    // three members below.
    std::optional<std::uint64_t> failureTriggerTimeInterval;
    std::optional<std::uint64_t> repeatNotificationInterval;
    std::optional<std::uint64_t> repeatNotificationGap;
    std::optional<std::uint64_t> repeatNotificationCount;
};

// The make functions only read their source and return the record by value, so the source may be
// discarded afterwards.
IndicationFilter_Dispatcher makeIndicationFilterDispatcher(const pelk::CIM_IndicationFilterSnapshot& info,
                                                           std::int32_t instanceNumber);
FilterCollection_Dispatcher makeFilterCollectionDispatcher(const pelk::CIM_FilterCollectionSnapshot& info,
                                                           std::int32_t instanceNumber);
AlertDestination_Dispatcher makeAlertDestinationDispatcher(const pelk::CIM_ListenerDestinationSnapshot& info,
                                                           std::int32_t instanceNumber);
// Takes the prepared info structure, where the other three take a snapshot of the class itself.
IndicationSubscription_Dispatcher makeIndicationSubscriptionDispatcher(const pelk::IndicationSubscriptionInfo& info,
                                                                       std::int32_t instanceNumber);

}  // namespace vantrel
