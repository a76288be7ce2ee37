// The interactive account menu.
#include "commands/system/AccountMenu.h"

#include "cim/core/RoleInfo.h"
#include "commands/FailedReadReport.h"
#include "commands/system/ComputerSystemExec.h"
#include "commands/system/InstanceListings.h"
#include "commands/MenuInput.h"
#include "commands/system/RoleTarget.h"
#include "commands/system/UserTarget.h"
#include "core/CommandContext.h"
#include "help/Help.h"

#include <iostream>
#include <optional>
#include <vector>

namespace vantrel {

namespace {

constexpr const char* kInvalidInput = "\nError: Invalid input.\n";
constexpr const char* kInvalidNumber = "\nInvalid instance number\n";
constexpr const char* kInvalidUserNumber = "\nInvalid User instance number selected by user\n";
constexpr const char* kInvalidSystemNumber = "\nInvalid Computer System instance number selected by user\n";
constexpr const char* kChoosePrompt = "\n\n\nChoose valid instance number from the above list : ";


// Asks the command context at each use, so no step here keeps a connection of its own.
pelk::IClient& connection()
{
    return CommandContext::instance().getConnection();
}

// A listed number typed by the user, checked against the count of the last
// listing; nullopt once the reason is printed.
std::optional<std::int32_t> checkedNumber(const std::string& text, const char* outOfRange)
{
    // stoi throws both when the text does not start with a number and when the number does not
    // fit, so either way the user gets the same message.
    std::int32_t number = 0;
    try {
        number = std::stoi(text);
    } catch (const std::exception&) {
        say(kInvalidNumber);
        return std::nullopt;
    }
    // The count belongs to whichever listing ran last, so this check must follow the listing the
    // number was read from, with no other in between. After a listing of 3, the numbers 0 to 2
    // pass.
    if (number < 0 || number >= CommandContext::instance().instanceCount) {
        say(outOfRange);
        return std::nullopt;
    }
    return number;
}

// Lists `target` and asks for one of its numbers.
std::optional<std::int32_t> chooseListed(const char* target, const char* invalid)
{
    std::string selection;
    // The typed answer comes back through selection. Callers that want the listing without the
    // question pass "enumerate" in it instead.
    enumerateTarget(target, selection);
    if (selection.empty()) {
        say(invalid);
        return std::nullopt;
    }
    return checkedNumber(selection, invalid);
}

std::optional<pelk::CIMHandle<pelk::CIM_Account>> chooseAccount()
{
    const auto number = chooseListed("user", kInvalidUserNumber);
    if (!number) {
        return std::nullopt;
    }
    // The accounts are enumerated afresh and the number is taken as a position, so it means the
    // account the user saw only while the system returns them in the same order. An account gone
    // since the listing can leave nothing to pick.
    auto picked = pickAccount(pelk::CIM_Account::enumerate(&connection()), *number);
    if (picked.empty()) {
        say("\nError: Could not get User instance\n");
        return std::nullopt;
    }
    return std::move(picked.front());
}

// A whole number from a typed piece; "1a" is no number.
std::optional<std::int32_t> wholeNumber(const std::string& piece)
{
    try {
        std::size_t used = 0;
        const std::int32_t value = std::stoi(piece, &used);
        // stoi stops at the first character it cannot use, and used says how far it got: "12" uses
        // 2 of 2 characters and passes, "1a" uses 1 of 2 and does not. A negative number passes
        // too, so callers check the range.
        if (used == piece.size()) {
            return value;
        }
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// Prints the roles that have a name, numbered from 0, and gives their names.
std::vector<std::string> listNamedRoles()
{
    const bool verbose = CommandContext::instance().getOptions().verbose;
    std::vector<std::string> names;
    for (auto cursor = pelk::CIM_Role::enumerate(&connection()); !cursor.isEnd(); cursor.next()) {
        const pelk::RoleInfo info = pelk::getRoleInfo(pelk::CIM_Role::fromObject(pelk::getRole(cursor)));
        if (!info.ElementName) {
            continue;
        }
        // The number printed is the size of names before the push, which makes it the index of
        // that name. With roles A, one without a name, and B, the list shows 0 for A and 1 for B.
        makeRoleDispatcher(info, static_cast<std::int32_t>(names.size())).print(verbose);
        names.push_back(*info.ElementName);
    }
    reportListingReads();
    return names;
}

// "assignroles" and the names the typed numbers choose; only "assignroles"
// when a piece is no number.
std::vector<std::string> chosenRoleWords(const std::string& typed, const std::vector<std::string>& names)
{
    std::vector<std::string> words{"assignroles"};
    for (const std::string& piece : splitAtCommas(typed)) {
        const auto number = wholeNumber(piece);
        if (!number) {
            // Drops the names gathered so far as well, so one bad piece cancels the whole choice:
            // "0,x" assigns nothing.
            words.resize(1);
            break;
        }
        // A number outside the list is passed over without a message. With names A, B and C,
        // "0,2,7" gives "assignroles", A, C.
        if (*number >= 0 && static_cast<std::size_t>(*number) < names.size()) {
            words.push_back(names[static_cast<std::size_t>(*number)]);
        }
    }
    return words;
}

// Ties a typed character to its step. A step that returns false ends the menu with -1.
struct MenuStep {
    char option;
    bool (*run)();
};

// The characters must agree with the menu text that accountMenu prints, which is written out
// separately.
constexpr MenuStep kSteps[] = {
    {'1', enumerateUsers},
    {'2', createAccountInteractive},
    {'3', deleteAccount},
    {'4', modifyAccountMenu},
};

}  // namespace

int accountMenu()
{
    if (!menuRequested("account")) {
        return 0;
    }
    for (;;) {
        say("\t1. List all Accounts\n\t2. Create Account\n\t3. Delete Account\n\t4. Modify Account \n"
            "\nEnter the option number from the above list: ");
        char option = 0;
        if (!readMenuChar(option)) {
            // Nothing more can be read: asking again would never end.
            say(kInvalidInput);
            return 0;
        }
        const MenuStep* step = nullptr;
        for (const MenuStep& candidate : kSteps) {
            if (candidate.option == option) {
                step = &candidate;
            }
        }
        if (step == nullptr) {
            // Nothing was done: a script that typed a wrong option must not read success.
            say("\nError: Invalid option.");
            return -1;
        }
        if (!step->run()) {
            return -1;
        }
        say("\n\nDo you want to continue (Y/N): ");
        char answer = 0;
        // Input that has ended counts as a no, so the menu still ends with 0.
        if (!readMenuChar(answer) || !isYes(answer)) {
            return 0;
        }
    }
}

bool enumerateUsers()
{
    // Asks for the listing alone; the menu needs no number from it.
    std::string selection = "enumerate";
    enumerateTarget("user", selection);
    return true;
}

// Runs from choosing a system to the optional role assignment. Input errors before addUser return
// true with nothing created, so the user can start over from the main menu.
bool createAccountInteractive()
{
    std::cout << "\nSelect the Computer System Instances\n  ";
    const auto number = chooseListed("computersystem", kInvalidSystemNumber);
    if (!number) {
        return true;
    }
    auto systems = pickComputerSystem(pelk::CIM_ComputerSystem::enumerate(&connection()), *number);
    if (systems.empty()) {
        say("\nError: Could not get ComputerSystem instance\n");
        return true;
    }
    say("\nEnter the User ID : ");
    std::string userId;
    if (!readMenuWord(userId)) {
        say(kInvalidInput);
        return true;
    }
    // The user ID is read as one word, so whatever is left of its line has to go before the
    // password is asked for.
    discardRestOfLine();
    const platform::Secret password = readPassword("\nEnter the Password : ");
    if (password.empty()) {
        say(kInvalidInput);
        return true;
    }
    say("\nEnter the organizationname : ");
    std::string organization;
    if (!readMenuWord(organization)) {
        // The organization is optional: when none can be read, the account is created with an
        // empty one.
        organization.clear();
    }
    CComputerSystemExec exec(systems.front());
    if (exec.addUser(userId, password, organization) == -1) {
        return false;
    }
    // The new account is looked up by its user ID to learn its position, the form in which
    // assignAccountRoles takes an account. If it is not listed, the result is the number of
    // accounts, a position past the last one.
    const std::string accountNumber = std::to_string(findAccountIndex(userId));
    say("Do you want to Assign Roles to the account(Y/N): ");
    char answer = 0;
    if (readMenuChar(answer) && isYes(answer)) {
        // By now the account exists, so a failed role assignment ends the menu but does not take
        // the account back.
        return assignAccountRoles(accountNumber);
    }
    return true;
}

bool deleteAccount()
{
    const auto account = chooseAccount();
    if (!account) {
        // chooseAccount has already printed why there is no account, so the menu just goes on.
        return true;
    }
    return CUserExec(*account).deleteUser() != -1;
}

bool changeAccountPassword()
{
    const auto account = chooseAccount();
    if (!account) {
        return true;
    }
    // Clears what is left of the line on which the account number was typed, as when creating an
    // account.
    discardRestOfLine();
    const platform::Secret password = readPassword("\n\nEnter the New Password : ");
    if (password.empty()) {
        say(kInvalidInput);
        return true;
    }
    return CUserExec(*account).changePassword(password) != -1;
}

bool removeAccountRoles()
{
    const auto account = chooseAccount();
    if (!account) {
        return true;
    }
    say("\n\nEnter the Role Name(s) to Remove<Role_1>,<Role_2> : ");
    std::string typed;
    if (!readMenuWord(typed)) {
        say(kInvalidInput);
        return true;
    }
    // removeRoles takes the command word first and the names after it, the same shape
    // chosenRoleWords builds for assigning. Here the names are passed on as typed, without a check
    // against the listed roles.
    std::vector<std::string> words{"removeroles"};
    for (std::string& piece : splitAtCommas(typed)) {
        words.push_back(std::move(piece));
    }
    return CUserExec(*account).removeRoles(words) != -1;
}

bool modifyAccountMenu()
{
    say("\n\n1.Change Password\n2.Assign Roles\n3.Remove Roles \nEnter the option number from the above list: ");
    // Read as a whole word, not as one character as in the main menu, so "12" is a wrong option
    // and not option 1.
    std::string option;
    if (!readMenuWord(option)) {
        say(kInvalidInput);
        return true;
    }
    if (option == "1") {
        return changeAccountPassword();
    }
    if (option == "2") {
        return selectAccount();
    }
    if (option == "3") {
        return removeAccountRoles();
    }
    // As for the main menu: a wrong option ends the menu as a failure.
    say("\nError: Please select option 1, 2, or 3.\n");
    return false;
}

bool selectAccount()
{
    // Lists without asking, because this step prompts for the number itself: it needs the typed
    // text to hand on to assignAccountRoles.
    std::string listOnly = "enumerate";
    enumerateTarget("user", listOnly);
    say(kChoosePrompt);
    std::string typed;
    if (!readMenuWord(typed)) {
        say(kInvalidInput);
        return true;
    }
    if (!isDigits(typed)) {
        say("\nError: Please enter a numeric value.\n");
        return true;
    }
    // Only the range check matters here; the text goes on and is parsed again where the account is
    // fetched. A failed check has already printed its reason.
    if (checkedNumber(typed, kInvalidUserNumber)) {
        return assignAccountRoles(typed);
    }
    return true;
}

bool assignAccountRoles(const std::string& accountNumber)
{
    // The typed numbers are indexes into this list, so it must be the one just shown to the user.
    const std::vector<std::string> names = listNamedRoles();
    say("\n\n\nEnter instance number(s) from the above list to Assign Roles[<Instance_1>,<Instance_2>] : ");
    std::string typed;
    if (!readMenuWord(typed)) {
        say("\nError: Invalid input. Role assign failed.\n");
        return true;
    }
    const std::vector<std::string> words = chosenRoleWords(typed, names);
    // One word means that only the command is there: a piece was no number, or none of the numbers
    // was on the list.
    if (words.size() == 1) {
        say("\nError: Instance number is not valid. Role assign failed.\n");
        return true;
    }
    const std::optional<std::int32_t> number = parseMenuNumber(accountNumber);
    if (!number) {
        say("\nError: Invalid user instance number.\n");
        return true;
    }
    // The account is fetched only after the roles are chosen, by its position in a new
    // enumeration. This is also where a position past the end, as findAccountIndex gives for an
    // unknown user, is reported.
    auto picked = pickAccount(pelk::CIM_Account::enumerate(&connection()), *number);
    if (picked.empty()) {
        say("\nError: Could not get User instance\n");
        return true;
    }
    if (CUserExec(picked.front()).assignRoles(words) == -1) {
        std::cerr << "\nError: Failed to assign roles\n" << std::flush;
        return false;
    }
    return true;
}

// Counts each account from 0, in enumeration order, to match the positions pickAccount is given.
// With accounts "ann" and "bob", "bob" gives 1 and "eve" gives 2; "Bob" gives 2 as well, since
// case counts.
std::size_t findAccountIndex(const std::string& userId)
{
    std::size_t position = 0;
    for (auto cursor = pelk::CIM_Account::enumerate(&connection()); !cursor.isEnd(); cursor.next(), ++position) {
        pelk::CIM_Account account = pelk::getAccount(cursor);
        if (account.getStringProperty("UserID") == userId) {
            return position;
        }
    }
    return position;
}

}  // namespace vantrel
