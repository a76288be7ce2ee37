// The "account manage" menu: list, create, delete and modify the accounts of
// the managed system by number, on the console.
#pragma once

#include <cstddef>
#include <string>

namespace vantrel {

// The command ("account" in text mode). 0 when the menu ends, -1 when a
// failing account operation or an option not on the menu ended it; CIM and
// connection errors pass to the caller.
int accountMenu();

// Each step returns false when an account operation failed or the modify
// menu's option was not one of its own, which ends the whole menu; other
// input errors are reported and give true.
bool enumerateUsers();
bool createAccountInteractive();
bool deleteAccount();
bool modifyAccountMenu();
bool changeAccountPassword();
bool selectAccount();
bool removeAccountRoles();
// Lists the named roles by number and assigns the chosen ones to the account
// at position `accountNumber` (decimal text); false when the system refused
// the assignment or its answer was lost, as for the steps above.
bool assignAccountRoles(const std::string& accountNumber);

// The position of the account whose UserID is exactly `userId`; the number of
// accounts when none is.
std::size_t findAccountIndex(const std::string& userId);

}  // namespace vantrel
