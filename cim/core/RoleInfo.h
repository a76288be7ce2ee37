// The roles of a managed system as the commands show them, with the
// InstanceIDs of their privileges.
#pragma once

#include "cim/classes/CIM_Role.h"
#include "cim/core/CIMHandle.h"

#include <optional>
#include <string>
#include <vector>

namespace pelk {

struct RoleInfo {
    std::optional<std::string> InstanceID;
    std::optional<std::string> Caption;
    std::optional<std::string> Description;
    std::optional<std::string> ElementName;
    std::optional<std::uint64_t> Generation;
    std::optional<std::string> CreationClassName;
    std::optional<std::string> Name;
    std::optional<std::string> BusinessCategory;
    std::optional<std::string> CommonName;
    std::optional<std::vector<std::uint16_t>> RoleCharacteristics;
    std::optional<std::vector<std::string>> RoleCharacteristicsTexts;
    // Present only when the role has at least one privilege.
    std::optional<std::vector<std::string>> Privileges;
};

// The snapshot's fields; with a role handle also its privileges (a failing
// read leaves Privileges absent).
RoleInfo makeRoleInfo(const CIM_RoleSnapshot& snapshot, const CIMHandle<CIM_Role>* role);
RoleInfo getRoleInfo(const CIMHandle<CIM_Role>& role);
// One record per role in enumeration order; no value when the enumeration failed.
std::optional<std::vector<RoleInfo>> collectRoleInfo(IClient* client);

// True when the role's first RoleCharacteristics code is 2 (Static).
bool isStaticRole(const RoleInfo& role);

}  // namespace pelk
