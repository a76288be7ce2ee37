// The output record of one platform watchdog: its JSON members and its text
// block. "enumerate platformwatchdog" and the target's "show" both fill it.
#pragma once

#include "cim/hardware/PlatformWatchdogInfo.h"
#include "commands/TargetRecord.h"

#include <cstdint>
#include <string>

namespace vantrel {

class PlatformWatchdog_Dispatcher : public TargetRecord {
public:
    void toJson(Json::Value& out) const override;
    void print(bool verbose) const override;

    // The watchdog's own Name: written in JSON, never printed.
    std::string name;
    std::string elementName;
    std::string status;
    std::string healthState;
    std::string communicationStatus;
    std::string detailedStatus;
    std::string operatingStatus;
    std::string primaryStatus;
    std::string enabledState;
    std::string otherEnabledState;
    std::string requestedState;
    std::string enabledDefault;
    std::string transitioningToState;
    std::string primaryOwnerContact;
    std::string primaryOwnerName;
    std::string startMode;
    std::string losId;
    std::string losOrgId;
    std::string actionOnExpiration;
    std::string monitoredEntityType;
    std::string otherActionOnExpiration;
    OptionalList operationalStatus;
    OptionalList statusDescriptions;
    OptionalList availableRequestedStates;
};

PlatformWatchdog_Dispatcher makePlatformWatchdogDispatcher(const pelk::PlatformWatchdogServiceInfo& info,
                                                           std::int32_t instanceNumber);

}  // namespace vantrel
