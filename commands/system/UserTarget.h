// The "user" target: one account of the managed system, shown and changed
// (password, enabled state, deletion, roles), and the text executor the
// account menu changes accounts with.
#pragma once

#include "cim/core/classes/CIM_Account.h"
#include "commands/InstanceTarget.h"
#include "commands/system/UserRecord.h"
#include "platform/Secret.h"

#include <exception>
#include <string>
#include <vector>

namespace vantrel {

class CUserJsonIo : public CInstanceTargetJsonIo<pelk::CIM_Account> {
public:
    using WithInstance::WithInstance;
    // show, changepassword, enable, disable, delete, assignroles, removeroles.
    int executeThis() override;

private:
    int show();
    int change(const std::vector<std::string>& words);
};

// The account changes of the interactive menu; messages go to the streams.
class CUserExec : public CInstanceExec<pelk::CIM_Account> {
public:
    using WithInstance::WithInstance;
    int changePassword(const platform::Secret& password);
    int deleteUser();
    // words[0] is the menu's command word, the rest role names.
    int assignRoles(const std::vector<std::string>& words);
    int removeRoles(const std::vector<std::string>& words);

private:
    int fail(const char* message, const std::exception& error) const;
    // The role change of the menu: `words` after the menu's word are role names.
    int changeRoles(const std::vector<std::string>& words, const char* missingRoles,
                    void (*change)(const pelk::CIMHandle<pelk::CIM_Account>&, const std::vector<std::string>&),
                    const char* success, const char* failure);
};

}  // namespace vantrel
