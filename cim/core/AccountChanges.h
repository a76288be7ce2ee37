// Changes to the accounts of a managed system: a new password, role
// assignment and removal through the role-based authorization service, and
// the services an account operation needs (account creation itself is
// CIM_AccountManagementService::createAccount).
#pragma once

#include "cim/core/CIMHandle.h"
#include "cim/core/classes/CIM_Account.h"
#include "cim/core/classes/CIM_RoleBasedAuthorizationService.h"
#include "platform/Secret.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelk {

// "0x", the byte length plus 4 in eight upper-case hex digits, then each byte
// as two upper-case hex digits: the octet-string text a password is sent as.
std::string encodeOctetString(std::string_view text);

// Sets the account's UserPassword to the encoded password. The handle's object
// is first replaced by one whose path is rebuilt from the account's keys (kept
// as it was when that fails). Client errors pass. The encoded working copy
// of the password is a Secret too.
void modifyAccount(CIMHandle<CIM_Account>& account, const platform::Secret& password);

// Adds the roles named exactly by `names` to the roles of the account's first
// identity (AssignRoles sends the whole new set). EPELKError 10 when no name
// names a role; EPELKError 19 when the account has no identity;
// EFunctionNotSupported "assignRoles" without the service;
// EFunctionReturnedWithFailure for a refused call.
void assignRoles(const CIMHandle<CIM_Account>& account, const std::vector<std::string>& names);
// Removes the named roles from the first identity's roles; the same failures,
// EFunctionNotSupported with "removeRoles".
void removeRoles(const CIMHandle<CIM_Account>& account, const std::vector<std::string>& names);

// Copies the first CIM_RoleBasedAuthorizationService of the object's system
// into `service`; false when there is none.
bool findRoleBasedAuthorizationService(const COALObject& object, CIM_RoleBasedAuthorizationService& service);

// The first CIM_AccountManagementService instance of the object's namespace.
std::optional<CCIMInstance> enumerateAccountManagementServices(const COALObject& object);

}  // namespace pelk
