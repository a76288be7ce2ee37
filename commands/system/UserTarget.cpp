// The user target and the account executor of the menu.
#include "commands/system/UserTarget.h"

#include "cim/core/AccountChanges.h"
#include "commands/FailureReport.h"
#include "commands/TextOutput.h"
#include "core/CommandContext.h"
#include "core/MessageCatalog.h"
#include "core/OutputResult.h"
#include "help/Help.h"

#include <functional>
#include <iostream>

namespace vantrel {

namespace {

// One command word of the JSON path: its exact spelling, whether a further word must follow, the
// two result texts and the operation. A new account change needs only a new row in the table
// below.
struct Change {
    const char* word;
    bool needsArgument;
    const char* success;
    const char* failure;
    std::function<void(pelk::CIMHandle<pelk::CIM_Account>&, const std::vector<std::string>&)> run;
};

std::vector<std::string> after(const std::vector<std::string>& words, std::size_t first)
{
    // The range test comes first because an iterator past the end must not be formed. With `first`
    // 1, "assignroles", "A", "B" gives "A", "B", and a lone "assignroles" gives an empty list.
    return first < words.size() ? std::vector<std::string>(words.begin() + static_cast<std::ptrdiff_t>(first),
                                                           words.end())
                                : std::vector<std::string>{};
}

const std::vector<Change>& changes()
{
    // Built once, at the first call. The rows that read words[1] rely on their `true`: change()
    // then refuses a shorter command before it calls `run`. Password change uses just that one
    // word, while the role rows take all words after the first.
    static const std::vector<Change> table = {
        {"changepassword", true, "User password changed Successfully", "Error: Changing user password",
         [](auto& account, const auto& words) { pelk::modifyAccount(account, platform::Secret(words[1])); }},
        {"enable", false, "User Enabled Successfully", "Error: Enabling User",
         [](auto& account, const auto&) { pelk::CIM_Account::enable(account); }},
        {"disable", false, "User Disabled Successfully", "Error: Disabling User",
         [](auto& account, const auto&) { pelk::CIM_Account::disable(account); }},
        {"delete", false, "User Deleted Successfully", "Error: Deleting User",
         [](auto& account, const auto&) { pelk::deleteInstance(account); }},
        {"assignroles", true, "Roles assigned Successfully", "Error: Assigning Roles",
         [](auto& account, const auto& words) { pelk::assignRoles(account, after(words, 1)); }},
        {"removeroles", true, "Roles removed Successfully", "Error: Removing Roles",
         [](auto& account, const auto& words) { pelk::removeRoles(account, after(words, 1)); }},
    };
    return table;
}

}  // namespace

int CUserJsonIo::executeThis()
{
    CommandContext& context = CommandContext::current();
    const std::vector<std::string> words = context.words;
    if (words.empty()) {
        return reportMissingCommandWord(jsonOutput_, "Invalid command'", printUserHelp);
    }
    // "show" is accepted in any case, but the change words are compared exactly: "SHOW" works,
    // while "Enable" ends as an invalid command.
    if (equalsIgnoreCase(words[0], "show")) {
        return show();
    }
    return change(words);
}

int CUserJsonIo::show()
{
    const std::int32_t number = openedInstanceNumber();
    // The record is built from the instance's properties together with its handle, which lets
    // makeAccountInfo work from the opened account as well as from the snapshot.
    const pelk::AccountInfo info = pelk::makeAccountInfo(instance_->snapshot(), &instance_);
    return showRecord(makeManagerAccountDispatcher(info, number), jsonOutput_);
}

int CUserJsonIo::change(const std::vector<std::string>& words)
{
    for (const Change& entry : changes()) {
        // The left side is a std::string, so this compares the characters and not the pointers.
        if (words[0] != entry.word) {
            continue;
        }
        // Refused before the try block, so nothing is sent to the managed system when the password
        // or the roles are missing.
        if (entry.needsArgument && words.size() < 2) {
            reportResult(-1, "Invalid arguments.", "");
            return -1;
        }
        try {
            // An operation signals failure only by throwing; coming back from `run` is taken as
            // success.
            entry.run(instance_, words);
            reportResult(0, entry.success, "");
            return 0;
        } catch (const std::exception& error) {
            reportCaughtFailure(entry.failure, error);
            return -1;
        }
    }
    // Reached only when no row matched, since a matching row returns in all its branches. The word
    // is shown as it was typed.
    reportResult(-1, CMessageCatalog::format(CatalogCode::InvalidCommand, words[0]), "");
    return -1;
}

int CUserExec::fail(const char* message, const std::exception& error) const
{
    // `message` has to bring its own line break, because the reason is printed straight after it.
    // The exception's full text is added only at a verbose level other than 0, and the returned -1
    // lets callers end with `return fail(...)`.
    std::cerr << message;
    printReasonLine(std::cerr, error);
    if (verboseLevel_ != 0) {
        std::cerr << "Error: " << error.what() << "\n";
    }
    std::cerr << std::flush;
    return -1;
}

int CUserExec::changePassword(const platform::Secret& password)
{
    try {
        // The same operation as the "changepassword" row, but the password arrives already wrapped
        // as a Secret instead of as a command word.
        pelk::modifyAccount(instance_, password);
        std::cout << "User password changed successfully\n" << std::flush;
        return 0;
    } catch (const std::exception& error) {
        return fail("Error: Changing user password\n", error);
    }
}

int CUserExec::deleteUser()
{
    try {
        pelk::deleteInstance(instance_);
        std::cout << "User Deleted Successfully" << std::flush;
        return 0;
    } catch (const std::exception& error) {
        return fail("Error: Deleting User\n", error);
    }
}

int CUserExec::changeRoles(const std::vector<std::string>& words, const char* missingRoles,
                           void (*change)(const pelk::CIMHandle<pelk::CIM_Account>&, const std::vector<std::string>&),
                           const char* success, const char* failure)
{
    // A lone menu word names no role, so the usage is shown and `change` is not called.
    if (words.size() < 2) {
        std::cerr << missingRoles << std::flush;
        printUserHelp(words, 0);
        return -1;
    }
    try {
        // `change` is the one point where assigning and removing differ. It gets the role names
        // without the menu's word, so "A" and "B" remain from a three-word entry.
        change(instance_, after(words, 1));
        std::cout << success << std::flush;
        return 0;
    } catch (const std::exception& error) {
        return fail(failure, error);
    }
}

int CUserExec::assignRoles(const std::vector<std::string>& words)
{
    return changeRoles(words, "Error: Invalid arguments\n", pelk::assignRoles, "Roles assigned Successfully",
                       "Error: Assigning Roles\n");
}

int CUserExec::removeRoles(const std::vector<std::string>& words)
{
    return changeRoles(words, "Error: Invalid arguments", pelk::removeRoles, "Roles removed Successfully",
                       "Error: Removing Roles\n");
}

}  // namespace vantrel
