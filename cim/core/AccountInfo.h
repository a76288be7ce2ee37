// The accounts of a managed system as the commands show them: the account
// record with the names of its roles, and the reads and state changes of
// single accounts.
#pragma once

#include "cim/core/CIMHandle.h"
#include "cim/core/classes/CIM_Account.h"
#include "cim/core/classes/CIM_Role.h"

#include <optional>
#include <string>
#include <vector>

namespace pelk {

// The account's snapshot with the names of its roles.
struct AccountInfo : CIM_AccountSnapshot {
    // The ElementName of each role of the account; absent when none was found.
    std::optional<std::vector<std::string>> Roles;
};

// The record of a snapshot; with a handle, also the names of the account's
// roles (absent when it has none, or when their read failed: a failed read,
// SecondaryRead.h).
AccountInfo makeAccountInfo(const CIM_AccountSnapshot& snapshot, const CIMHandle<CIM_Account>* account);

// One record per account in enumeration order, each with its roles; no value
// when the enumeration request failed.
std::optional<std::vector<AccountInfo>> collectAccountInfo(IClient* client);

// The roles of every identity of the account, in walk order (a role reached
// through two identities is listed twice). Errors raise.
std::vector<CIMHandle<CIM_Role>> getAccountRoles(const CIMHandle<CIM_Account>& account);

// Deletes the instance the handle's object holds (WS-Transfer Delete). The
// handle is left as it is. std::logic_error without a client; client errors pass.
void deleteInstance(const COALObject& object);
template <class T, class Members>
void deleteInstance(const CIMHandle<T, Members>& handle)
{
    deleteInstance(static_cast<const COALObject&>(*handle));
}

}  // namespace pelk
