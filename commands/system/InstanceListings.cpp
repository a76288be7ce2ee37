// Numbered instances of accounts and roles for the targets and the menus.
#include "commands/system/InstanceListings.h"

#include "cim/core/AccountInfo.h"
#include "cim/core/InstanceCollector.h"
#include "cim/core/RoleInfo.h"
#include "cim/services/ComputerSystemInfo.h"
#include "commands/FailedReadReport.h"
#include "commands/InstanceFailureReport.h"
#include "commands/system/ComputerSystemRecords.h"
#include "commands/system/RoleTarget.h"
#include "commands/system/UserTarget.h"
#include "core/CommandContext.h"

#include <algorithm>
#include <cctype>
#include <iostream>

namespace vantrel {

namespace {

// Serves numbered accounts, roles and computer systems in two ways: as handles for a caller that
// works on them, and as printed records for a user who picks one. The list functions all come down
// to this template, which hands the cursor over to the collector together with a failure report
// made from the options; the pick functions first fetch those options from the command context.
// The print functions walk a cursor themselves and count from 0. enumerateTarget joins printing,
// the count kept in the context and the question for a number.
template <class T>
std::vector<pelk::CIMHandle<T>> listInstances(const CCmdOption& options, pelk::CIMEnumerationCursor cursor,
                                              std::int32_t number)
{
    InstanceFailureReport report(options);
    return pelk::collectInstances<T>(std::move(cursor), number, report);
}

// The number printed is the position in the enumeration, the same counting that listAccounts uses
// for its number. Three accounts print as 0, 1 and 2, and the function returns 3. An empty
// enumeration prints nothing and returns 0.
std::size_t printAccounts(pelk::IClient& connection, bool verbose)
{
    std::int32_t i = 0;
    // The cursor and i must advance together, or the printed numbers would no longer match the
    // positions.
    for (auto cursor = pelk::CIM_Account::enumerate(&connection); !cursor.isEnd(); cursor.next(), ++i) {
        // With the handle the record also names the account's roles, as the
        // user target's listing does.
        const pelk::CIMHandle<pelk::CIM_Account> account(std::make_unique<pelk::CIM_Account>(pelk::getAccount(cursor)));
        makeManagerAccountDispatcher(pelk::makeAccountInfo(account->snapshot(), &account), i).print(verbose);
    }
    return static_cast<std::size_t>(i);
}

std::size_t printRoles(pelk::IClient& connection, bool verbose)
{
    std::int32_t i = 0;
    for (auto cursor = pelk::CIM_Role::enumerate(&connection); !cursor.isEnd(); cursor.next(), ++i) {
        // A role's record is filled from the object alone, so no handle is made here, unlike for
        // accounts and computer systems.
        const auto role = pelk::CIM_Role::fromObject(pelk::getRole(cursor));
        makeRoleDispatcher(pelk::getRoleInfo(role), i).print(verbose);
    }
    return static_cast<std::size_t>(i);
}

std::size_t printComputerSystems(pelk::IClient& connection, bool verbose)
{
    std::int32_t i = 0;
    for (auto cursor = pelk::CIM_ComputerSystem::enumerate(&connection); !cursor.isEnd(); cursor.next(), ++i) {
        // The handle is a named local because its address is passed on beside the snapshot, so it
        // must live until the record is filled.
        const pelk::CIMHandle<pelk::CIM_ComputerSystem> system(
            std::make_unique<pelk::CIM_ComputerSystem>(pelk::getComputerSystem(cursor)));
        ComputerSystem_Dispatcher record;
        buildComputerSystemCollection(record, pelk::fillComputerSystemInfo(system->snapshot(), &system), i);
        record.print(verbose, "Computer System");
    }
    return static_cast<std::size_t>(i);
}

}  // namespace

std::vector<pelk::CIMHandle<pelk::CIM_Account>> listAccounts(const CCmdOption& options,
                                                             pelk::CIMEnumerationCursor cursor, std::int32_t number)
{
    return listInstances<pelk::CIM_Account>(options, std::move(cursor), number);
}

std::vector<pelk::CIMHandle<pelk::CIM_Role>> listRoles(const CCmdOption& options, pelk::CIMEnumerationCursor cursor,
                                                       std::int32_t number)
{
    return listInstances<pelk::CIM_Role>(options, std::move(cursor), number);
}

std::vector<pelk::CIMHandle<pelk::CIM_ComputerSystem>> listComputerSystems(const CCmdOption& options,
                                                                           pelk::CIMEnumerationCursor cursor,
                                                                           std::int32_t number)
{
    return listInstances<pelk::CIM_ComputerSystem>(options, std::move(cursor), number);
}

std::vector<pelk::CIMHandle<pelk::CIM_Account>> pickAccount(pelk::CIMEnumerationCursor cursor, std::int32_t number)
{
    // Takes a copy of the options, so the collecting below works on one fixed set.
    const CCmdOption options = CommandContext::instance().getOptions();
    return listAccounts(options, std::move(cursor), number);
}

std::vector<pelk::CIMHandle<pelk::CIM_Role>> pickRole(pelk::CIMEnumerationCursor cursor, std::int32_t number)
{
    const CCmdOption options = CommandContext::instance().getOptions();
    return listRoles(options, std::move(cursor), number);
}

std::vector<pelk::CIMHandle<pelk::CIM_ComputerSystem>> pickComputerSystem(pelk::CIMEnumerationCursor cursor,
                                                                          std::int32_t number)
{
    const CCmdOption options = CommandContext::instance().getOptions();
    return listComputerSystems(options, std::move(cursor), number);
}

// An empty text passes, since no character fails the test; callers that need a number must rule it
// out themselves. The parameter is unsigned char because std::isdigit is undefined for negative
// char values.
bool isDigits(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// Prints first and asks afterwards, so the user chooses from numbers already on screen. The target
// words are matched exactly, in lower case.
void enumerateTarget(const std::string& target, std::string& selection)
{
    CommandContext& context = CommandContext::instance();
    pelk::IClient& connection = context.getConnection();
    const bool verbose = context.getOptions().verbose;
    std::size_t count = 0;
    if (target == "user") {
        count = printAccounts(connection, verbose);
    } else if (target == "role") {
        count = printRoles(connection, verbose);
    } else if (target == "computersystem") {
        count = printComputerSystems(connection, verbose);
    } else {
        std::cerr << "Error: Unknown enumeration target '" << target << "'\n" << std::flush;
        // Resets the count so that one from an earlier listing doesn't remain; the selection is
        // left as it came.
        context.instanceCount = 0;
        return;
    }
    context.instanceCount = static_cast<std::int64_t>(count);
    reportListingReads();
    // A selection the caller already holds is kept, and the listing then ends without a prompt.
    if (!selection.empty()) {
        return;
    }
    std::cout << "\n\n\nChoose valid instance number from the above list : " << std::flush;
    std::string word;
    // The read stops at white space, so what follows the word stays in the input. "12" is kept,
    // while "12a" and "-1" become empty.
    if (!(std::cin >> word) || !isDigits(word)) {
        word.clear();
    }
    selection = word;
}

// Drops the count that printRoles returns, so the context's instanceCount keeps its earlier value.
void listAllRoles()
{
    CommandContext& context = CommandContext::instance();
    printRoles(context.getConnection(), context.getOptions().verbose);
    reportListingReads();
}

}  // namespace vantrel
