// The output record of one registered profile: its JSON members and its
// text block.
#pragma once

#include "cim/profiles/RegisteredProfiles.h"
#include "commands/TargetRecord.h"

#include <cstdint>
#include <string>

namespace vantrel {

class RegisteredProfile_Dispatcher : public TargetRecord {
public:
    void toJson(Json::Value& out) const override;
    void print(bool verbose) const override;

    std::string name;
    std::string instanceId;
    std::string registeredName;
    std::string registeredOrganization;
    std::string registeredVersion;
    std::string otherRegisteredOrganization;
    OptionalList advertiseTypes;
    OptionalList advertiseTypeDescriptions;
    OptionalList implementedFeatures;
};

// The organization reads as the other organization's name when it is "Other"
// and that name is reported.
RegisteredProfile_Dispatcher makeRegisteredProfileDispatcher(const pelk::RegisteredProfileInfo& info,
                                                             std::int32_t instanceNumber);

}  // namespace vantrel
