// Help of the user and role targets.
#include "help/Help.h"
#include "help/HelpRows.h"

#include <string>

namespace vantrel {
namespace {

// Serves as the usage text of the permission commands, as the key of the description row for
// setpermission and addpermission, and as the tail of three lines in the role command list. An
// edit here changes all of them together.
constexpr const char* kPermissions = "<permission_1> [<permission_2>... <permission_n>]";
constexpr const char* kRoles = "<rolename_1> [<rolename_2> ... <rolename_n>]";

// Puts action between "to be " and " this role", so it has to end in a preposition: "set to" gives
// "One or more permissions to be set to this role."
std::string permissionSentence(const std::string& action) {
    return "One or more permissions to be " + action +
           " this role. Permission are constructed using supported activites and qualifiers seperated by commas "
           "(activities,qualifiers)";
}

// Reads words[index] without a bounds check, so index must be below words.size(). Words without
// arguments, such as "enable", fall through to printWordUsage.
void printUserUsage(const HelpWords& words, std::size_t index) {
    const std::string& word = words[index];
    if (word == "changepassword") {
        printUsageSection({"changepassword <password>"});
    } else if (word == "assignroles" || word == "removeroles") {
        // Both commands take the same role list, so the typed word heads the line: "removeroles"
        // prints "removeroles <rolename_1> [<rolename_2> ... <rolename_n>]".
        printUsageSection({word + " " + kRoles});
    } else {
        printWordUsage(words, index);
    }
}

// Common body of the three permission commands. The word is put in front of both the usage and the
// example, so example must hold the arguments alone.
void printPermissionUsage(const std::string& word, const helprows::Row& permissionRow,
                          const std::string& example) {
    printUsageSection({word + " " + kPermissions});
    printDescriptions(makeTable({permissionRow}), 1);
    printDescriptions(makeTable({helprows::roleActivities(), helprows::roleQualifiers()}), 2);
    printExampleSection({word + " " + example});
}

void printRoleUsage(const HelpWords& words, std::size_t index) {
    const std::string& word = words[index];
    if (word == "setpermission") {
        // The escaped quotes belong to the printed text: they keep a permission with a space in
        // it, such as "execute,SP Login", together as one command-line argument.
        printPermissionUsage(word, {kPermissions, permissionSentence("set to")},
                             "\"execute,SP Login\" \"write, Clear Log\" \"execute, KVM redirection\"");
    } else if (word == "addpermission") {
        printPermissionUsage(word, {kPermissions, permissionSentence("added to")},
                             "\"execute,CPU\" \"write,Sensors\"");
    } else if (word == "removepermission") {
        printPermissionUsage(word, helprows::removePermission(), "\"execute,CPU\" \"write,Sensors\"");
    } else {
        printWordUsage(words, index);
    }
}

}  // namespace

void printUserAllowedCommands() {
    printSection("Allowed commands", {
        "show",
        "enable",
        "disable",
        "delete",
        "changepassword <password>",
        std::string("assignroles ") + kRoles,
        std::string("removeroles ") + kRoles,
    });
}

void printRoleAllowedCommands() {
    printSection("Allowed commands", {
        "show",
        "listpermission",
        std::string("setpermission ") + kPermissions,
        std::string("addpermission ") + kPermissions,
        std::string("removepermission ") + kPermissions,
    });
}

// The table, printUserAllowedCommands and printUserUsage describe the same seven commands
// separately. A new command needs a table row and a list line, plus a branch in printUserUsage if
// it takes arguments.
void printUserHelp(const HelpWords& words, std::size_t index) {
    const SubWordHelp help{
        makeTable({
            {"show", "Shows the properties of this user"},
            {"enable", "Enables this user"},
            {"disable", "Disables this user"},
            {"delete", "Deletes this user"},
            {"changepassword", "Changes the password for this user"},
            {"assignroles", "Assigns roles to this user"},
            {"removeroles", "Removes roles from this user"},
        }),
        printUserAllowedCommands,
        printUserUsage,
    };
    runSubWordRule(help, words, index);
}

// "show" and "listpermission" have no branch in printRoleUsage and get printWordUsage; the three
// permission words get the detailed form.
void printRoleHelp(const HelpWords& words, std::size_t index) {
    const SubWordHelp help{
        makeTable({
            {"show", "Shows the properties of this role"},
            {"listpermission", "List supported permissions for this role (as Qualifier & Activity)"},
            {"setpermission", "Set new permissions for this role"},
            {"addpermission", "Adds (appends) one or more permissions to this role"},
            {"removepermission", "Remove one or more existing permissions from this role"},
        }),
        printRoleAllowedCommands,
        printRoleUsage,
    };
    runSubWordRule(help, words, index);
}

}  // namespace vantrel
