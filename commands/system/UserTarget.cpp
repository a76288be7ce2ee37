// The user target, its output record and the account executor of the menu.
#include "commands/system/UserTarget.h"

#include "cim/core/AccountChanges.h"
#include "commands/EnumerateRecords.h"
#include "commands/system/InstanceListings.h"
#include "commands/system/TextOutput.h"
#include "core/CommandContext.h"
#include "core/MessageCatalog.h"
#include "core/OutputResult.h"
#include "help/Help.h"

#include <functional>
#include <iostream>

namespace vantrel {

namespace {

constexpr int kColumn = 28;

void setText(Json::Value& out, const char* key, const std::string& value)
{
    if (!value.empty()) {
        out[key] = value;
    }
}

struct Change {
    const char* word;
    bool needsArgument;
    const char* success;
    const char* failure;
    std::function<void(pelk::CIMHandle<pelk::CIM_Account>&, const std::vector<std::string>&)> run;
};

std::vector<std::string> after(const std::vector<std::string>& words, std::size_t first)
{
    return first < words.size() ? std::vector<std::string>(words.begin() + static_cast<std::ptrdiff_t>(first),
                                                           words.end())
                                : std::vector<std::string>{};
}

const std::vector<Change>& changes()
{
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

void ManagerAccount_Dispatcher::toJson(Json::Value& out) const
{
    setText(out, "@odata.id", odataId);
    setText(out, "@odata.type", odataType);
    setText(out, "Name", name);
    setText(out, "UserId", userId);
    setText(out, "ElementName", elementName);
    setText(out, "EnabledState", enabledState);
    setText(out, "RequestedState", requestedState);
    writeStringArray(out, "OrganizationName", organizationName, hasOrganizationName);
    writeStringArray(out, "AssociatedRoles", associatedRoles, hasAssociatedRoles);
    out["InstanceNumber"] = instanceNumber;
}

void ManagerAccount_Dispatcher::print(bool verbose) const
{
    std::cout << "\nUser Instance " << instanceNumber << "\n";
    printProperties({{"Name", name},
                     {"User id", userId},
                     {"Element Name", elementName},
                     {"Enabled State", enabledState},
                     {"Requested State", requestedState}},
                    kColumn, verbose);
    if (hasOrganizationName) {
        for (const std::string& entry : organizationName) {
            std::cout << std::left;
            std::cout.width(kColumn);
            std::cout << "Organization Name(s)" << ": " << entry << "\n" << std::flush;
        }
    }
    if (hasAssociatedRoles && !associatedRoles.empty()) {
        std::cout << std::left;
        std::cout.width(kColumn);
        std::cout << "Associated Role(s)" << ": ";
        for (std::size_t i = 0; i < associatedRoles.size(); ++i) {
            if (i > 0) {
                std::cout << ",\n" << std::string(kColumn + 2, ' ');
            }
            std::cout << associatedRoles[i];
        }
        std::cout << "\n" << std::flush;
    }
}

void buildManagerAccountCollection(ManagerAccount_Dispatcher& record, const pelk::AccountInfo& account,
                                   std::int32_t instanceNumber)
{
    record = ManagerAccount_Dispatcher{};
    record.odataId = "/DASH/v1/ManagerAccountCollection/ManagerAccount";
    record.odataType = "#ManagerAccount.v1_0_0.ManagerAccount";
    record.name = "ManagerAccount";
    record.userId = valueOrNA(account.UserID);
    record.elementName = valueOrNA(account.ElementName);
    record.enabledState = valueOrNA(account.EnabledStateText);
    record.requestedState = valueOrNA(account.RequestedStateText);
    record.hasOrganizationName = account.OrganizationName.has_value();
    record.organizationName = account.OrganizationName.value_or(std::vector<std::string>{});
    record.hasAssociatedRoles = account.Roles.has_value();
    record.associatedRoles = account.Roles.value_or(std::vector<std::string>{});
    record.instanceNumber = instanceNumber;
}

ManagerAccount_Dispatcher makeManagerAccountDispatcher(const pelk::AccountInfo& account, std::int32_t instanceNumber)
{
    ManagerAccount_Dispatcher record;
    buildManagerAccountCollection(record, account, instanceNumber);
    return record;
}

int CUserJsonIo::executeThis()
{
    CommandContext& context = CommandContext::current();
    const std::vector<std::string> words = context.words;
    if (words.empty()) {
        if (jsonOutput_) {
            reportError(-1, "Invalid command'");
        } else {
            printUserHelp(words, 0);
        }
        return -1;
    }
    if (equalsIgnoreCase(words[0], "show")) {
        return show();
    }
    return change(words);
}

int CUserJsonIo::show()
{
    CommandContext& context = CommandContext::instance();
    const CCmdOption& options = context.getOptions();
    const std::int32_t number =
        context.targetIndex > 0 ? parseInstanceIndex(options.targets[context.targetIndex - 1]) : 0;
    const pelk::AccountInfo info = pelk::makeAccountInfo(account_->snapshot(), &account_);
    const ManagerAccount_Dispatcher record = makeManagerAccountDispatcher(info, number);
    if (jsonOutput_) {
        writeJson(&record);
    } else {
        record.print(options.verbose);
    }
    return 0;
}

int CUserJsonIo::change(const std::vector<std::string>& words)
{
    for (const Change& entry : changes()) {
        if (words[0] != entry.word) {
            continue;
        }
        if (entry.needsArgument && words.size() < 2) {
            reportResult(-1, "Invalid arguments.", "");
            return -1;
        }
        try {
            entry.run(account_, words);
            reportResult(0, entry.success, "");
            return 0;
        } catch (const std::exception& error) {
            reportResult(-1, entry.failure, error.what());
            return -1;
        }
    }
    reportResult(-1, CMessageCatalog::format(CatalogCode::InvalidCommand, words[0]), "");
    return -1;
}

int CUserExec::fail(const char* message, const std::exception& error) const
{
    std::cerr << message;
    if (verboseLevel_ != 0) {
        std::cerr << "Error: " << error.what() << "\n";
    }
    std::cerr << std::flush;
    return -1;
}

int CUserExec::changePassword(const platform::Secret& password)
{
    try {
        pelk::modifyAccount(account_, password);
        std::cout << "User password changed successfully\n" << std::flush;
        return 0;
    } catch (const std::exception& error) {
        return fail("Error: Changing user password\n", error);
    }
}

int CUserExec::deleteUser()
{
    try {
        pelk::deleteInstance(account_);
        std::cout << "User Deleted Successfully" << std::flush;
        return 0;
    } catch (const std::exception& error) {
        return fail("Error: Deleting User\n", error);
    }
}

int CUserExec::assignRoles(const std::vector<std::string>& words)
{
    if (words.size() < 2) {
        std::cerr << "Error: Invalid arguments\n" << std::flush;
        printUserHelp(words, 0);
        return -1;
    }
    try {
        pelk::assignRoles(account_, after(words, 1));
        std::cout << "Roles assigned Successfully" << std::flush;
        return 0;
    } catch (const std::exception& error) {
        return fail("Error: Assigning Roles\n", error);
    }
}

int CUserExec::removeRoles(const std::vector<std::string>& words)
{
    if (words.size() < 2) {
        std::cerr << "Error: Invalid arguments" << std::flush;
        printUserHelp(words, 0);
        return -1;
    }
    try {
        pelk::removeRoles(account_, after(words, 1));
        std::cout << "Roles removed Successfully" << std::flush;
        return 0;
    } catch (const std::exception& error) {
        return fail("Error: Removing Roles\n", error);
    }
}

int openUserTarget(const TargetStep& step)
{
    return openTarget<CUserJsonIo>(step, &pelk::CIM_Account::enumerate, listAccounts);
}

int enumerateUserCommand()
{
    return enumerateRecords(
        lookupTargetType("user"), [](pelk::IClient& connection) { return pelk::collectAccountInfo(&connection); },
        makeManagerAccountDispatcher);
}

}  // namespace vantrel
