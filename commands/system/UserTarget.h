// The "user" target: one account of the managed system, shown and changed
// (password, enabled state, deletion, roles), its output record, and the text
// executor the account menu changes accounts with.
#pragma once

#include "cim/core/classes/CIM_Account.h"
#include "cim/core/AccountInfo.h"
#include "commands/BaseExec.h"
#include "commands/TargetJsonIo.h"
#include "platform/Secret.h"
#include "commands/TargetStep.h"
#include "core/JsonSerializable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vantrel {

// The JSON and text record of one account.
class ManagerAccount_Dispatcher : public IJsonSerializable {
public:
    void toJson(Json::Value& out) const override;
    bool fromJson(const Json::Value&) override { return true; }
    void print(bool verbose) const override;

    std::int32_t instanceNumber = -1;
    std::string odataId;
    std::string odataType;
    std::string name;
    std::string userId;
    std::string elementName;
    std::string enabledState;
    std::string requestedState;
    std::vector<std::string> organizationName;
    std::vector<std::string> associatedRoles;
    bool hasOrganizationName = false;
    bool hasAssociatedRoles = false;
};

void buildManagerAccountCollection(ManagerAccount_Dispatcher& record, const pelk::AccountInfo& account,
                                   std::int32_t instanceNumber);
ManagerAccount_Dispatcher makeManagerAccountDispatcher(const pelk::AccountInfo& account, std::int32_t instanceNumber);

class CUserJsonIo : public CTargetJsonIo {
public:
    explicit CUserJsonIo(const pelk::CIMHandle<pelk::CIM_Account>& account) : account_(account) {}
    // show, changepassword, enable, disable, delete, assignroles, removeroles.
    int executeThis() override;

private:
    int show();
    int change(const std::vector<std::string>& words);

    pelk::CIMHandle<pelk::CIM_Account> account_;
};

// The account changes of the interactive menu; messages go to the streams.
class CUserExec : public CBaseExec {
public:
    explicit CUserExec(const pelk::CIMHandle<pelk::CIM_Account>& account) : account_(account) {}
    int changePassword(const platform::Secret& password);
    int deleteUser();
    // words[0] is the menu's command word, the rest role names.
    int assignRoles(const std::vector<std::string>& words);
    int removeRoles(const std::vector<std::string>& words);

private:
    int fail(const char* message, const std::exception& error) const;

    pelk::CIMHandle<pelk::CIM_Account> account_;
};

int openUserTarget(const TargetStep& step);
int enumerateUserCommand();

}  // namespace vantrel
