// The instances behind the account and roles menus and the user and role
// targets: one numbered instance or all of them (accounts, roles, computer
// systems), numbered listings, and the user's choice of a number.
#pragma once

#include "cim/core/classes/CIM_Account.h"
#include "cim/core/classes/CIM_ComputerSystem.h"
#include "cim/core/classes/CIM_Role.h"
#include "cim/core/CIMEnumerationCursor.h"
#include "cim/core/CIMHandle.h"
#include "core/CmdOption.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vantrel {

// -2 keeps every instance, n >= 0 the one at position n; a CIM error reading
// one instance is reported (text or JSON by the options) and that one left out.
std::vector<pelk::CIMHandle<pelk::CIM_Account>> listAccounts(const CCmdOption& options,
                                                             pelk::CIMEnumerationCursor cursor, std::int32_t number);
std::vector<pelk::CIMHandle<pelk::CIM_Role>> listRoles(const CCmdOption& options, pelk::CIMEnumerationCursor cursor,
                                                       std::int32_t number);
std::vector<pelk::CIMHandle<pelk::CIM_ComputerSystem>> listComputerSystems(const CCmdOption& options,
                                                                           pelk::CIMEnumerationCursor cursor,
                                                                           std::int32_t number);
// The same with the options of the thread's command.
std::vector<pelk::CIMHandle<pelk::CIM_Account>> pickAccount(pelk::CIMEnumerationCursor cursor, std::int32_t number);
std::vector<pelk::CIMHandle<pelk::CIM_Role>> pickRole(pelk::CIMEnumerationCursor cursor, std::int32_t number);
std::vector<pelk::CIMHandle<pelk::CIM_ComputerSystem>> pickComputerSystem(pelk::CIMEnumerationCursor cursor,
                                                                          std::int32_t number);

// Prints every "user", "role" or "computersystem" as a numbered record and records the count in
// the context. An empty `selection` asks for a number: it becomes the typed
// word when that is all digits, else empty (also at end of input).
void enumerateTarget(const std::string& target, std::string& selection);
// Prints every role as a numbered record.
void listAllRoles();

bool isDigits(const std::string& text);

}  // namespace vantrel
