// The output record of one role: its JSON members and its text block.
#pragma once

#include "cim/core/classes/CIM_Role.h"
#include "cim/core/RoleInfo.h"
#include "commands/TargetRecord.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vantrel {

class Role_Dispatcher : public TargetRecord {
public:
    void toJson(Json::Value& out) const override;
    void print(bool verbose) const override;

    std::string instanceId;
    std::string caption;
    std::string description;
    std::string elementName;
    std::string name;
    std::string businessCategory;
    std::string commonName;
    std::string displayPrivileges;
    OptionalList roleCharacteristics;
    std::vector<std::string> privileges;
};

void fillRoleDispatcher(Role_Dispatcher& record, const pelk::RoleInfo& role, std::int32_t instanceNumber,
                        const std::vector<std::string>& privileges);
// With the record's own privilege list.
Role_Dispatcher makeRoleDispatcher(const pelk::RoleInfo& role, std::int32_t instanceNumber);
// The record of "show": the role's information and its privileges' InstanceIDs.
Role_Dispatcher makeRoleShowRecord(const pelk::CIMHandle<pelk::CIM_Role>& role, std::int32_t instanceNumber);

}  // namespace vantrel
