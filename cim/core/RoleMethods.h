// The methods of the role-based authorization service (AssignRoles,
// ModifyRole), the privileges a system offers, and the change of a role's
// privileges.
#pragma once

#include "cim/core/CIMHandle.h"
#include "cim/core/MethodCalls.h"
#include "cim/core/RolePrivilegeEntry.h"
#include "cim/core/classes/CIM_Identity.h"
#include "cim/core/classes/CIM_Privilege.h"
#include "cim/core/classes/CIM_Role.h"
#include "cim/core/classes/CIM_RoleBasedAuthorizationService.h"
#include "wsman/PelkError.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pelk {

// A privilege as the role commands match it: its snapshot.
using PrivilegeInfo = CIM_PrivilegeSnapshot;

// Every CIM_Privilege of the system; no value when the enumeration failed.
std::optional<std::vector<PrivilegeInfo>> collectPrivilegeInfo(IClient* client);

// The first CIM_RoleBasedAuthorizationService of the role's namespace.
std::optional<CCIMInstance> enumerateRoleBasedAuthorizationServices(const COALObject& role);

// ModifyRole's return value as text ("Success" ... "Vendor Specific"; empty above 65535).
std::string modifyRoleReturnText(std::uint32_t value);

// The argument lists of the two methods: the arguments named in `leaveOut`
// (exact names) are not added; `extra` follows the method's own arguments.
std::uint32_t invokeModifyRole(const CIM_RoleBasedAuthorizationService& service, std::vector<std::string> privileges,
                               std::vector<COALObject> targets, CIM_Role role, std::vector<std::string> leaveOut,
                               std::vector<MethodArgument> extra);
std::uint32_t invokeAssignRoles(const CIM_RoleBasedAuthorizationService& service, COALObject identity,
                                std::vector<CIM_Role> roles, std::vector<std::string> leaveOut,
                                std::vector<MethodArgument> extra);

// Whether a privilege the system offers is the one `wanted` asks for: the
// privilege itself when the entry carries an InstanceID (an entry read from
// the role); otherwise one whose qualifier equals the wanted qualifier (one
// of its ActivityQualifiers, its InstanceID, or the class name that begins its
// ElementName; letter case aside) and that grants the activity ("Other"
// takes any).
bool privilegeMatches(const PrivilegeInfo& privilege, const RolePrivilegeEntry& wanted);

// A wanted permission that no privilege of the system grants. It is the
// "Modify Role failed" error (EPELKError 18) to every catcher; userMessage()
// is the advice the command layer shows the user before handling it.
class EActivityNotSupported : public EPELKError {
public:
    EActivityNotSupported();
    const char* userMessage() const noexcept;
};

// Sends `wanted` as the role's whole set of privileges with ModifyRole, in
// one "Privileges" array. An entry read from the role goes as its privilege
// with the permissions its lists still hold. An entry made from a permission
// word goes as exactly that permission: the matching privilege itself when it
// grants nothing else, otherwise a privilege of that one activity on that
// qualifier (never the rest of a bundle the system offers). EFunctionNotSupported "assignRole" without the service;
// EActivityNotSupported when an entry matches nothing, nothing sent;
// EFunctionReturnedWithFailure for a refusal. Prints nothing. The privileges
// the system offers are listed once, however many entries there are.
void modifyRolePrivileges(const CIMHandle<CIM_Role>& role, IClient* client, std::vector<RolePrivilegeEntry> wanted);

}  // namespace pelk
