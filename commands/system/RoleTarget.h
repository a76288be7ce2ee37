// The "role" target: one role of the managed system, shown, and its
// privileges listed and changed; its output record; and the text executor the
// roles menu changes privileges with.
#pragma once

#include "cim/core/classes/CIM_Role.h"
#include "cim/core/RoleInfo.h"
#include "cim/core/RolePrivilegeEntry.h"
#include "commands/BaseExec.h"
#include "commands/TargetJsonIo.h"
#include "commands/TargetStep.h"
#include "core/JsonSerializable.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

class Role_Dispatcher : public IJsonSerializable {
public:
    void toJson(Json::Value& out) const override;
    bool fromJson(const Json::Value&) override { return true; }
    void print(bool verbose) const override;

    std::int32_t instanceNumber = -1;
    std::string odataId;
    std::string odataType;
    std::string instanceId;
    std::string caption;
    std::string description;
    std::string elementName;
    std::string name;
    std::string businessCategory;
    std::string commonName;
    std::string displayPrivileges;
    std::vector<std::string> roleCharacteristics;
    std::vector<std::string> privileges;
    bool hasRoleCharacteristics = false;
};

void fillRoleDispatcher(Role_Dispatcher& record, const pelk::RoleInfo& role, std::int32_t instanceNumber,
                        const std::vector<std::string>& privileges);
// With the record's own privilege list.
Role_Dispatcher makeRoleDispatcher(const pelk::RoleInfo& role, std::int32_t instanceNumber);
// The record of "show": the role's information and its privileges' InstanceIDs.
Role_Dispatcher makeRoleShowRecord(const pelk::CIMHandle<pelk::CIM_Role>& role, std::int32_t instanceNumber);

// The outcome of reading one permission word ("<activity>,<qualifier>").
enum class PermissionWordError { none, invalidActivity, qualifierMissing };
PermissionWordError parsePermissionWord(const std::string& word, pelk::RolePrivilegeEntry& entry);

class CRoleJsonIo : public CTargetJsonIo {
public:
    explicit CRoleJsonIo(const pelk::CIMHandle<pelk::CIM_Role>& role) : role_(role) {}
    // show, listpermission, setpermission, addpermission, removepermission.
    int executeThis() override;

private:
    int show();
    int changePermissions(const std::vector<std::string>& words);

    pelk::CIMHandle<pelk::CIM_Role> role_;
};

class CRoleExec : public CBaseExec {
public:
    explicit CRoleExec(const pelk::CIMHandle<pelk::CIM_Role>& role) : role_(role) {}
    // words[0] "addpermission" or "removepermission", then permission words.
    int runPermissionCommand(const std::vector<std::string>& words);
    // words[0] any command word, words[1] maybe the sub-command, then permission words.
    int modifyRole(std::vector<std::string> words);

private:
    pelk::CIMHandle<pelk::CIM_Role> role_;
};

int openRoleTarget(const TargetStep& step);
int enumerateRoleCommand();

}  // namespace vantrel
