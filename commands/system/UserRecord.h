// The output record of one account: its JSON members and its text block.
#pragma once

#include "cim/core/AccountInfo.h"
#include "commands/TargetRecord.h"

#include <cstdint>
#include <string>

namespace vantrel {

// The JSON and text record of one account.
class ManagerAccount_Dispatcher : public TargetRecord {
public:
    void toJson(Json::Value& out) const override;
    void print(bool verbose) const override;

    std::string name;
    std::string userId;
    std::string elementName;
    std::string enabledState;
    std::string requestedState;
    OptionalList organizationName;
    OptionalList associatedRoles;
};

void buildManagerAccountCollection(ManagerAccount_Dispatcher& record, const pelk::AccountInfo& account,
                                   std::int32_t instanceNumber);
ManagerAccount_Dispatcher makeManagerAccountDispatcher(const pelk::AccountInfo& account, std::int32_t instanceNumber);

}  // namespace vantrel
