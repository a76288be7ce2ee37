// The interactive roles menu.
#include "commands/system/RolesMenu.h"

#include "commands/system/InstanceListings.h"
#include "commands/MenuInput.h"
#include "commands/system/RoleTarget.h"
#include "core/CommandContext.h"
#include "help/Help.h"

#include <iostream>
#include <sstream>

namespace vantrel {

// Runs a console dialogue that lists the roles or changes the privileges of one. The loop goes on
// while the user answers yes and ends early when input runs out. For a change, manageRoleInstance
// lets the user pick a role by number and shows its privileges, then editRolePrivileges splits a
// typed line into permission words and hands them to CRoleExec.
int rolesMenu()
{
    if (!menuRequested("roles")) {
        return 0;
    }
    char answer = 'y';
    // A session whose last option was not one of the list did nothing: a
    // script that typed a wrong option must not read success.
    int outcome = 0;
    while (isYes(answer)) {
        say("\n\t1. List all Roles\n\t2. Modify Role \n\nEnter the option number from the above list: ");
        char option = 0;
        if (!readMenuChar(option)) {
            // The continue question could not be answered either.
            return outcome;
        }
        // Cleared in each round, so a wrong option followed by a valid one ends with 0.
        outcome = 0;
        if (option == '1') {
            std::string listOnly = "enumerate";
            enumerateTarget("role", listOnly);
        } else if (option == '2') {
            manageRoleInstance();
        } else {
            say("\nChoose Correct option from the list above ");
            outcome = -1;
        }
        say("\n\nDo you want to continue (Y/N): ");
        if (!readMenuChar(answer)) {
            return outcome;
        }
    }
    return outcome;
}

void manageRoleInstance()
{
    listAllRoles();
    say("\n\n\nChoose valid instance number from the above list : ");
    std::string typed;
    // Input that is not a number ends the step without a message; digits that parseMenuNumber
    // cannot turn into a number get one below.
    if (!readMenuWord(typed) || typed.empty() || !isDigits(typed)) {
        return;
    }
    const std::optional<std::int32_t> number = parseMenuNumber(typed);
    if (!number) {
        say("\nInvalid instance number\n");
        return;
    }
    CommandContext& context = CommandContext::instance();
    auto picked = pickRole(pelk::CIM_Role::enumerate(&context.getConnection()), *number);
    if (picked.empty()) {
        say("\nError: Could not get role instance\n");
        return;
    }
    // Refers into `picked`, which must stay alive until the edit is done.
    const pelk::CIMHandle<pelk::CIM_Role>& role = picked.front();
    say("\nExisting Privileges for this Instance \n");
    makeRoleShowRecord(role, *number).print(context.getOptions().verbose);
    say("\n\n\t1. Append Privileges\n\t2. Re-Assign Privileges\n\nEnter the option number from the above list: ");
    char option = 0;
    if (!readMenuChar(option)) {
        return;
    }
    // The command word chosen here decides the outcome: addpermission keeps the existing
    // privileges, setpermission replaces them.
    if (option == '1') {
        editRolePrivileges({"addpermission"}, role);
    } else if (option == '2') {
        editRolePrivileges({"setpermission"}, role);
    } else {
        say("\nChoose correct option from the list above ");
    }
}

bool editRolePrivileges(std::vector<std::string> words, const pelk::CIMHandle<pelk::CIM_Role>& role)
{
    say("\n\nEnter the Privileges <permission_1> [<permission_2>... <permission_n>]: ");
    std::string line;
    // Skips the line end left behind by the earlier menu input; without it getline could return an
    // empty line at once.
    std::cin >> std::ws;
    if (!std::getline(std::cin, line) || line.empty()) {
        say("\nError: Invalid input.\n");
        return false;
    }
    std::istringstream pieces(line);
    for (std::string word; pieces >> word;) {
        words.push_back(word);
    }
    // The caller's command word is already in the list, so at least two words are needed. Typing
    // "read,a write,b" makes three.
    if (words.size() < 2) {
        say("\nError: No privileges specified.\n");
        return false;
    }
    CRoleExec exec(role);
    // runPermissionCommand puts "modify" before the words so that addpermission is seen as the
    // sub-command. For setpermission, modifyRole skips words[0] and finds a permission word next,
    // which selects set.
    const int result = words[0] == "addpermission" ? exec.runPermissionCommand(words) : exec.modifyRole(words);
    return result != -1;
}

}  // namespace vantrel
