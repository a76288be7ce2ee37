// The roles of a managed system as the commands show them, with the
// InstanceIDs of their privileges.
#pragma once

#include "cim/core/CIMHandle.h"
#include "cim/core/classes/CIM_Role.h"

#include <optional>
#include <string>
#include <vector>

namespace pelk {

// The role's snapshot with the InstanceIDs of its privileges.
struct RoleInfo : CIM_RoleSnapshot {
    // Present only when the role has at least one privilege.
    std::optional<std::vector<std::string>> Privileges;
};

// The snapshot's fields; with a role handle also its privileges (absent when
// it has none, or when their read failed: a failed read, SecondaryRead.h).
RoleInfo makeRoleInfo(const CIM_RoleSnapshot& snapshot, const CIMHandle<CIM_Role>* role);
RoleInfo getRoleInfo(const CIMHandle<CIM_Role>& role);
// One record per role in enumeration order; no value when the enumeration failed.
std::optional<std::vector<RoleInfo>> collectRoleInfo(IClient* client);

// True when the role's first RoleCharacteristics code is 2 (Static): a
// property of the role itself, so its privileges need not be read to tell.
bool isStaticRole(const CIM_RoleSnapshot& role);

}  // namespace pelk
