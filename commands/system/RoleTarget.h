// The "role" target: one role of the managed system, shown, and its
// privileges listed and changed; and the text executor the roles menu changes
// privileges with.
#pragma once

#include "cim/core/classes/CIM_Role.h"
#include "cim/core/RolePrivilegeEntry.h"
#include "commands/InstanceTarget.h"
#include "commands/system/RoleRecord.h"

#include <string>
#include <vector>

namespace vantrel {

// The outcome of reading one permission word ("<activity>,<qualifier>").
enum class PermissionWordError { none, invalidActivity, qualifierMissing };
PermissionWordError parsePermissionWord(const std::string& word, pelk::RolePrivilegeEntry& entry);

class CRoleJsonIo : public CInstanceTargetJsonIo<pelk::CIM_Role> {
public:
    using WithInstance::WithInstance;
    // show, listpermission, setpermission, addpermission, removepermission.
    int executeThis() override;

private:
    int show();
    int changePermissions(const std::vector<std::string>& words);
};

class CRoleExec : public CInstanceExec<pelk::CIM_Role> {
public:
    using WithInstance::WithInstance;
    // words[0] "addpermission" or "removepermission", then permission words.
    int runPermissionCommand(const std::vector<std::string>& words);
    // words[0] any command word, words[1] maybe the sub-command, then permission words.
    int modifyRole(std::vector<std::string> words);
};

}  // namespace vantrel
