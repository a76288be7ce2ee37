// The role target and the privilege executor of the menu.
#include "commands/system/RoleTarget.h"

#include "cim/core/RoleMethods.h"
#include "cim/core/SecondaryRead.h"
#include "commands/FailedReadReport.h"
#include "commands/FailureReport.h"
#include "commands/TextOutput.h"
#include "core/CommandContext.h"
#include "core/MessageCatalog.h"
#include "core/OutputResult.h"
#include "help/Help.h"

#include <algorithm>
#include <iostream>
#include <map>
#include <optional>
#include <stdexcept>

namespace vantrel {

namespace {

// Shows a role, lists the privilege names of the system and changes a role's privileges, for the
// command target and for the menu's executor. Both change paths run alike: refuse a static role,
// build a starting list, stop if a read failed, apply the permission words to the list in memory,
// then send the whole list. As the words are applied before anything is sent, one bad word leaves
// the role unchanged. The target reports through reportResult and catches a failed send, while the
// executor writes plain console text and lets that failure pass to its caller.
constexpr const char* kInvalidActivity = "Error: Invalid activity. Use: create|delete|detect|read|write|execute|other";
constexpr const char* kQualifierMissing =
    "Error: Qualifier missing, should be specified, separated by comma in the permission";
constexpr const char* kNoSuchQualifier =
    "Error: Role does not have this qualifier. Provide a valid permission for this role";
constexpr const char* kNotPermitted = "Error: Modification to this role is not permitted";
constexpr const char* kPrivilegeClass = "CIM_Privilege";

enum class Mode { set, add, remove };

// Applies the permission words to `list` in `mode`; the error text of the
// first word that cannot be applied, else nothing.
std::optional<std::string> applyPermissionWords(Mode mode, const std::vector<std::string>& words, std::size_t first,
                                                std::vector<pelk::RolePrivilegeEntry>& list)
{
    // `first` skips the command words in front. The loop stops at the first bad word, with the
    // earlier words already applied to `list`, so the caller must discard the list on an error.
    for (std::size_t i = first; i < words.size(); ++i) {
        pelk::RolePrivilegeEntry entry;
        switch (parsePermissionWord(words[i], entry)) {
        case PermissionWordError::invalidActivity:
            return kInvalidActivity;
        case PermissionWordError::qualifierMissing:
            return kQualifierMissing;
        case PermissionWordError::none:
            break;
        }
        // Set and add both append here; they differ only in what startingList put into the list.
        if (mode != Mode::remove) {
            list.push_back(entry);
            continue;
        }
        // The search sees the list as the earlier words left it, so a permission withdrawn by one
        // word is no longer found there by the next.
        const auto held = std::find_if(list.begin(), list.end(), [&](const pelk::RolePrivilegeEntry& current) {
            return pelk::grantsPermission(current, entry.activity, entry.qualifier);
        });
        if (held == list.end()) {
            return kNoSuchQualifier;
        }
        // A false result drops the whole entry; otherwise the entry stays in the list with what
        // withdrawPermission left of it.
        if (!pelk::withdrawPermission(*held, entry.activity, entry.qualifier)) {
            list.erase(held);
        }
    }
    return std::nullopt;
}

// The privileges the words apply to. When their read failed (noted), the
// caller reports that read: words applied to a list missing what could not
// be read would say a held privilege is not there, or send the role without it.
std::vector<pelk::RolePrivilegeEntry> startingList(Mode mode, const pelk::CIMHandle<pelk::CIM_Role>& role)
{
    // An empty start makes set a replacement: a role with three privileges and one permission word
    // is sent a list of one entry. Add and remove start from what the role holds now.
    return mode == Mode::set ? std::vector<pelk::RolePrivilegeEntry>{} : pelk::CIM_Role::getPrivileges(role);
}

// Sends the role's new privileges. A permission the system does not offer
// shows its advice on standard error first; the failure then goes on to the
// caller like any other failed ModifyRole.
void sendPrivileges(const pelk::CIMHandle<pelk::CIM_Role>& role, const std::vector<pelk::RolePrivilegeEntry>& list)
{
    try {
        pelk::modifyRolePrivileges(role, &CommandContext::instance().getConnection(), list);
    } catch (const pelk::EActivityNotSupported& refusal) {
        std::cerr << refusal.userMessage() << "\n" << std::flush;
        // Rethrows the same exception with its type intact, so the caller's own handling still
        // applies after the advice is shown.
        throw;
    }
}

// The name of every privilege the system defines. A failed read says so (a
// list cut short would pass for all of them); a system without the class has
// none to list.
std::optional<std::vector<std::string>> readPrivilegeNames()
{
    const CommandReadLog log;
    pelk::IClient& connection = CommandContext::instance().getConnection();
    std::vector<std::string> names;
    try {
        const auto privileges = pelk::collectPrivilegeInfo(&connection);
        if (!privileges) {
            // An empty result does not say why it is empty, so the status kept by the connection
            // decides: absent is let through and ends as an empty list, any other outcome is noted
            // as a failed read.
            const pelk::EnumerationFailure failure = connection.lastEnumerationFailure();
            if (pelk::readOutcome(failure.status) != pelk::ReadOutcome::absent) {
                pelk::failedRead(kPrivilegeClass, failure);
            }
        }
        for (const pelk::PrivilegeInfo& privilege : privileges.value_or(std::vector<pelk::PrivilegeInfo>{})) {
            names.push_back(valueOrNA(privilege.ElementName));
        }
    } catch (const std::exception& error) {
        pelk::failedReadUnlessAbsent(kPrivilegeClass, error);
    }
    // Failures noted in either branch above meet here. The names gathered so far are dropped, and
    // the caller gets no list instead of a partial one.
    if (failedReadsNoted()) {
        reportFailedReads();
        return std::nullopt;
    }
    return names;
}

// The privilege names as one document: "N/A" when the system defines none.
class PrivilegeList : public IJsonSerializable {
public:
    explicit PrivilegeList(std::vector<std::string> names) : names_(std::move(names)) {}
    void toJson(Json::Value& out) const override { writeStringArray(out, "Privileges", names_, !names_.empty()); }
    bool fromJson(const Json::Value&) override { return true; }
    // Ignores the verbose flag, and an empty list prints no line at all.
    void print(bool) const override
    {
        for (const std::string& name : names_) {
            std::cout << "\t" << name << "\n";
        }
        std::cout << std::flush;
    }

private:
    std::vector<std::string> names_;
};

// Works on the connection alone and needs no role. When the names could not be read, the failure
// has already been reported, so only -1 is returned.
int listPermissions(bool jsonOutput)
{
    const auto names = readPrivilegeNames();
    if (!names) {
        return -1;
    }
    const PrivilegeList list(*names);
    if (jsonOutput) {
        writeJson(&list);
    } else {
        list.print(false);
    }
    return 0;
}

}  // namespace

// Splits the word at its first comma: "read,Fan" gives activity 5 and qualifier "Fan", and
// "write,a,b" keeps "a,b" as the qualifier. The activity must match exactly, in lower case.
PermissionWordError parsePermissionWord(const std::string& word, pelk::RolePrivilegeEntry& entry)
{
    static const std::map<std::string, std::int32_t> kActivities = {
        {"create", 2}, {"delete", 3}, {"detect", 4}, {"read", 5}, {"write", 6}, {"execute", 7}, {"other", 1}};
    const auto comma = word.find(',');
    // Without a comma, find gives npos and substr takes the whole word. A bare "read" is thus a
    // known activity and is reported as lacking its qualifier, while ",Fan" has an empty activity
    // and is invalid.
    const auto activity = kActivities.find(word.substr(0, comma));
    if (activity == kActivities.end()) {
        return PermissionWordError::invalidActivity;
    }
    // The second test catches a trailing comma: in "read," the comma is at 4 and the size is 5.
    if (comma == std::string::npos || comma + 1 == word.size()) {
        return PermissionWordError::qualifierMissing;
    }
    // The entry is written only after the checks have passed, so on an error the caller's entry is
    // untouched.
    entry = pelk::RolePrivilegeEntry{};
    entry.activity = activity->second;
    entry.qualifier = word.substr(comma + 1);
    entry.qualifierFormat = 2;
    return PermissionWordError::none;
}

// Picks the action by the first word, ignoring case; a word that matches none of them is reported
// as an invalid command with -1.
int CRoleJsonIo::executeThis()
{
    const std::vector<std::string> words = CommandContext::current().words;
    if (words.empty()) {
        return reportMissingCommandWord(jsonOutput_, "Invalid Command", printRoleHelp);
    }
    if (equalsIgnoreCase(words[0], "show")) {
        return show();
    }
    if (equalsIgnoreCase(words[0], "addpermission") || equalsIgnoreCase(words[0], "removepermission") ||
        equalsIgnoreCase(words[0], "setpermission")) {
        return changePermissions(words);
    }
    if (equalsIgnoreCase(words[0], "listpermission")) {
        return listPermissions(jsonOutput_);
    }
    reportResult(-1, CMessageCatalog::format(CatalogCode::InvalidCommand, words[0]), "");
    return -1;
}

int CRoleJsonIo::show()
{
    return showRecord(makeRoleShowRecord(instance_, openedInstanceNumber()), jsonOutput_);
}

int CRoleJsonIo::changePermissions(const std::vector<std::string>& words)
{
    // The command word counts as one, so fewer than two words means that no permission was given.
    if (words.size() < 2) {
        reportResult(-1, "Error: Invalid arguments", "");
        printRoleHelp(words, 0);
        return -1;
    }
    if (pelk::isStaticRole(instance_->snapshot())) {
        reportResult(-1, kNotPermitted, "");
        return -1;
    }
    // Set is what remains, since executeThis lets only the three permission commands come here.
    const Mode mode = equalsIgnoreCase(words[0], "removepermission") ? Mode::remove
                      : equalsIgnoreCase(words[0], "addpermission")  ? Mode::add
                                                                     : Mode::set;
    std::vector<pelk::RolePrivilegeEntry> list = startingList(mode, instance_);
    if (failedReadsNoted()) {
        return reportFailedReads();
    }
    if (const auto error = applyPermissionWords(mode, words, 1, list)) {
        reportResult(-1, *error, "");
        return -1;
    }
    try {
        sendPrivileges(instance_, list);
        reportResult(0, "Assigned permission Successfully", "");
        return 0;
    } catch (const std::exception& error) {
        reportCaughtFailure("Error: Modifying role permissions", error);
        return -1;
    }
}

int CRoleExec::runPermissionCommand(const std::vector<std::string>& words)
{
    if (words.size() < 2) {
        std::cerr << "Error: Invalid arguments" << std::flush;
        printRoleHelp(words, 0);
        return -1;
    }
    // Puts a command word in front because modifyRole expects the sub-command at words[1]:
    // {"addpermission", "read,Fan"} becomes {"modify", "addpermission", "read,Fan"}.
    std::vector<std::string> modify{"modify"};
    modify.insert(modify.end(), words.begin(), words.end());
    return modifyRole(std::move(modify));
}

int CRoleExec::modifyRole(std::vector<std::string> words)
{
    if (words.size() < 2) {
        std::cerr << "Error: Invalid arguments" << std::flush;
        printRoleHelp(words, 0);
        return -1;
    }
    if (pelk::isStaticRole(instance_->snapshot())) {
        std::cerr << kNotPermitted << ".\n" << std::flush;
        return -1;
    }
    Mode mode = Mode::set;
    // The sub-command is matched in exact lower case. Any other words[1] is taken as the first
    // permission word, and the mode stays set.
    if (words[1] == "addpermission" || words[1] == "removepermission") {
        mode = words[1] == "addpermission" ? Mode::add : Mode::remove;
        // Removing the sub-command makes both forms alike: {"modify", "addpermission", "read,Fan"}
        // becomes {"modify", "read,Fan"}, so the permission words start at index 1 either way.
        words.erase(words.begin() + 1);
    }
    std::vector<pelk::RolePrivilegeEntry> list = startingList(mode, instance_);
    if (failedReadsNoted()) {
        return reportFailedReads();
    }
    if (const auto error = applyPermissionWords(mode, words, 1, list)) {
        std::cerr << *error << "\n" << std::flush;
        return -1;
    }
    // Not caught here: a failed send leaves as an exception, and the success text is not printed.
    sendPrivileges(instance_, list);
    std::cout << "Assigned permission Successfully" << std::flush;
    return 0;
}

}  // namespace vantrel
