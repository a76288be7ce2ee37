// The four indication targets: indicationfilter, filtercollection,
// alertdestination and indicationsubscription, each one instance of the
// system's interop namespace with "show" and its own change words.
#pragma once

#include "cim/services/classes/CIM_AbstractIndicationSubscription.h"
#include "cim/services/classes/CIM_FilterCollection.h"
#include "cim/services/classes/CIM_IndicationFilter.h"
#include "cim/services/classes/CIM_ListenerDestination.h"
#include "commands/InstanceTarget.h"
#include "commands/TargetStep.h"

#include <string>
#include <vector>

namespace vantrel {

// show, delete. Without a command word "Invalid Command" in text output too.
class CIndicationFilterJsonIo : public CInstanceTargetJsonIo<pelk::CIM_IndicationFilter> {
public:
    using WithInstance::WithInstance;
    int executeThis() override;
};

// show, showallfilters (always a JSON document), delete.
class CFilterCollectionJsonIo : public CInstanceTargetJsonIo<pelk::CIM_FilterCollection> {
public:
    using WithInstance::WithInstance;
    int executeThis() override;

private:
    int showAllFilters();
};

// show, delete.
class CAlertDestinationJsonIo : public CInstanceTargetJsonIo<pelk::CIM_ListenerDestination> {
public:
    using WithInstance::WithInstance;
    int executeThis() override;
};

// show, unsubscribe, renew <time>.
class CAbstractIndicationSubscriptionJsonIo
    : public CInstanceTargetJsonIo<pelk::CIM_AbstractIndicationSubscription> {
public:
    using WithInstance::WithInstance;
    int executeThis() override;

private:
    int renew(const std::vector<std::string>& words);
};

int openIndicationFilterTarget(const TargetStep& step);
int openFilterCollectionTarget(const TargetStep& step);
int openAlertDestinationTarget(const TargetStep& step);
int openIndicationSubscriptionTarget(const TargetStep& step);
int enumerateIndicationFilters(TargetType type);
int enumerateFilterCollections(TargetType type);
int enumerateAlertDestinations(TargetType type);
int enumerateIndicationSubscriptions(TargetType type);

}  // namespace vantrel
