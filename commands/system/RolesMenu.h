// The "roles manage" menu: list the roles of the managed system, or pick one
// by number and append to or replace its privileges, on the console.
#pragma once

#include "cim/core/classes/CIM_Role.h"
#include "cim/core/CIMHandle.h"

#include <string>
#include <vector>

namespace vantrel {

// The command ("roles" in text mode); 0 when the menu ends.
// CIM and connection errors pass to the caller.
int rolesMenu();

// The "Modify Role" step: choose a role, show its privileges, change them.
void manageRoleInstance();

// Reads a line of permission words, appends them to `words` (which holds
// "addpermission" or "setpermission") and changes the role's privileges.
// True when the change succeeded.
bool editRolePrivileges(std::vector<std::string> words, const pelk::CIMHandle<pelk::CIM_Role>& role);

}  // namespace vantrel
