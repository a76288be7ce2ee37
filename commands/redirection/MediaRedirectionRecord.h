// The output record of the mediaredirection target and of its enumeration:
// one media redirection access point as JSON or as a text block.
#pragma once

#include "cim/profiles/MediaRedirection.h"
#include "commands/TargetRecord.h"

#include <cstdint>
#include <string>

namespace vantrel {

class MediaRedirection_Dispatcher : public TargetRecord {
public:
    std::string odataContext;
    std::string odataEtag;
    std::string name;
    std::string mediaName;
    std::string elementName;
    std::string connectionMode;
    std::string commandTimeout;
    std::string resetTimeout;
    std::string sessionTimeout;
    std::string instanceId;
    std::string caption;
    std::string description;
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
    std::string installDate;
    std::string timeOfLastStateChange;
    // Never filled: each reads "N/A".
    OptionalList operationalStatus;
    OptionalList statusDescriptions;
    OptionalList availableRequestedStates;

    void toJson(Json::Value& out) const override;
    void print(bool showAll) const override;
};

MediaRedirection_Dispatcher makeMediaRedirectionDispatcher(const pelk::CIM_MediaRedirectionSAPSnapshot& snapshot,
                                                           std::int32_t instanceNumber);

}  // namespace vantrel
