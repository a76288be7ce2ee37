// ModifyRole, AssignRoles and the privileges of a system.
#include "cim/core/RoleMethods.h"

#include "cim/core/Associations.h"
#include "cim/core/CIMClassPattern.h"
#include "cim/core/MethodCalls.h"
#include "cim/core/SecondaryRead.h"
#include "cim/core/ValueBuilders.h"
#include "wsman/CIMArrayBuilders.h"
#include "wsman/PelkError.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace pelk {

namespace {

// Changes what a role may do by matching wanted entries against the privileges the system offers
// and sending the outcome with ModifyRole. modifyRolePrivileges drives this: roleService finds the
// service, privilegeMatches picks an offered privilege for each entry, sentPrivilege narrows it to
// what the entry asks for, and privilegeInstance turns it into an embedded instance. The call
// replaces the role's whole set, so the caller must pass every privilege that is to remain. One
// entry without a match stops the change before anything is sent. The invoke functions only build
// arguments and hand back the method's return code.
constexpr const char* kPrivilegeUri = "http://schemas.dmtf.org/wbem/wscim/1/cim-schema/2/CIM_Privilege";
constexpr int kModifyRoleFailed = 18;
constexpr std::int32_t kActivityOther = 1;


// Folds only the letters a to z, whatever the locale; other bytes pass unchanged. Both sides of a
// comparison must go through it.
std::string upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    });
    return text;
}

// Codes travel as decimal text because the array builder takes strings: {1, 7} becomes {"1", "7"}.
std::vector<std::string> decimalTexts(const std::vector<std::uint16_t>& codes)
{
    std::vector<std::string> texts;
    for (const std::uint16_t code : codes) {
        texts.push_back(std::to_string(code));
    }
    return texts;
}

// The privilege as an embedded instance, with its arrays whole.
CCIMInstance privilegeInstance(const PrivilegeInfo& privilege)
{
    CCIMInstance instance{CCIMObjectPath("", kPrivilegeUri)};
    // An absent list leaves its property out of the instance entirely, whereas a present but empty
    // list is still set.
    if (privilege.Activities) {
        instance.setProperty("Activities", stringVectorData(decimalTexts(*privilege.Activities)));
    }
    if (privilege.ActivityQualifiers) {
        instance.setProperty("ActivityQualifiers", stringVectorData(*privilege.ActivityQualifiers));
    }
    if (privilege.QualifierFormats) {
        instance.setProperty("QualifierFormats", stringVectorData(decimalTexts(*privilege.QualifierFormats)));
    }
    // From here on the properties are always set, with an empty text or false for a missing value.
    // An InstanceID that wordPermission has cleared therefore goes out as an empty text.
    instance.setProperty("ElementName", CCIMData::fromString(privilege.ElementName.value_or("")));
    instance.setProperty("InstanceID", CCIMData::fromString(privilege.InstanceID.value_or("")));
    instance.setProperty("PrivilegeGranted", boolData(privilege.PrivilegeGranted.value_or(false)));
    instance.setProperty("RepresentsAuthorizationRights",
                         boolData(privilege.RepresentsAuthorizationRights.value_or(false)));
    return instance;
}

// A privilege read from the role goes back with the permissions its entry
// still holds, so taking one permission out keeps the others it grants.
PrivilegeInfo withEntryPermissions(PrivilegeInfo privilege, const RolePrivilegeEntry& entry)
{
    // Empty lists mean the privilege goes out just as offered, with all its permissions. An entry
    // whose last permission was withdrawn must therefore be dropped by the caller, not sent.
    if (entry.instanceId.empty() || entry.activities.empty()) {
        return privilege;
    }
    // The three lists are replaced together because an index ties them: mixing offered and edited
    // lists would pair activities with the wrong qualifiers.
    privilege.Activities = entry.activities;
    privilege.ActivityQualifiers = entry.activityQualifiers;
    privilege.QualifierFormats = entry.qualifierFormats;
    return privilege;
}

// The index of the privilege's lists that grants `activity` on `qualifier`
// (letter case aside, as the matching compares qualifiers).
std::optional<std::size_t> grantingIndex(const PrivilegeInfo& privilege, std::int32_t activity,
                                         const std::string& qualifier)
{
    // Stands in for absent Activities; it must be a named local because the reference below may
    // bind to it.
    const std::vector<std::uint16_t> none;
    const std::vector<std::uint16_t>& activities = privilege.Activities ? *privilege.Activities : none;
    const std::size_t qualifiers = privilege.ActivityQualifiers ? privilege.ActivityQualifiers->size() : 0;
    // An activity without a qualifier at the same index never counts: with three activities and
    // two qualifiers, only indexes 0 and 1 are tried.
    for (std::size_t i = 0; i < activities.size() && i < qualifiers; ++i) {
        if (activities[i] == activity && upper((*privilege.ActivityQualifiers)[i]) == upper(qualifier)) {
            return i;
        }
    }
    return std::nullopt;
}

// A permission word asks for one permission. The offered privilege that
// matched it only shows that the system grants it: when that privilege grants
// more (a bundle such as "Administrator rights"), its other permissions, its
// name and its identity stay out, so the role gets that permission alone,
// named as a single privilege is named: the qualifier, a blank, the activity.
PrivilegeInfo wordPermission(PrivilegeInfo privilege, const RolePrivilegeEntry& entry)
{
    const auto index = grantingIndex(privilege, entry.activity, entry.qualifier);
    // An index is found only when Activities is present, so the dereference holds. Without an
    // index, as when the match came from the ElementName alone, even a single-activity privilege
    // is rebuilt below.
    if (index && privilege.Activities->size() == 1) {
        return privilege;
    }
    // The entry's format is the fallback; the format the system pairs with this very permission
    // takes precedence.
    std::uint16_t format = static_cast<std::uint16_t>(entry.qualifierFormat);
    if (index && privilege.QualifierFormats && *index < privilege.QualifierFormats->size()) {
        format = (*privilege.QualifierFormats)[*index];
    }
    // With Activities {5, 7} on {"A", "B"} in formats {2, 9}, a wish for 7 on "b" finds index 1
    // and sends {7} on {"b"} in {9}, named "b Execute". The qualifier keeps the entry's spelling.
    privilege.Activities = std::vector<std::uint16_t>{static_cast<std::uint16_t>(entry.activity)};
    privilege.ActivityQualifiers = std::vector<std::string>{entry.qualifier};
    privilege.QualifierFormats = std::vector<std::uint16_t>{format};
    privilege.ElementName = entry.qualifier + " " + activityText(static_cast<std::uint16_t>(entry.activity));
    privilege.InstanceID.reset();
    return privilege;
}

// What goes out for a wanted entry that `privilege` matched.
PrivilegeInfo sentPrivilege(const PrivilegeInfo& privilege, const RolePrivilegeEntry& entry)
{
    return entry.instanceId.empty() ? wordPermission(privilege, entry) : withEntryPermissions(privilege, entry);
}

// Accepts the qualifier in any of three places. The InstanceID must be equal letter for letter,
// while the name and the ActivityQualifiers are compared without regard to case.
bool qualifierMatches(const PrivilegeInfo& privilege, const std::string& qualifier)
{
    const std::string wanted = upper(qualifier);
    if (privilege.InstanceID && *privilege.InstanceID == qualifier) {
        return true;
    }
    const std::string name = privilege.ElementName.value_or("");
    // Compares the first word of the name, so "CIM_X Execute" gives "CIM_X". Without a blank, find
    // returns npos and substr yields the whole name.
    if (upper(name.substr(0, name.find(' '))) == wanted) {
        return true;
    }
    const auto& qualifiers = privilege.ActivityQualifiers;
    return qualifiers && std::any_of(qualifiers->begin(), qualifiers->end(),
                                     [&](const std::string& q) { return upper(q) == wanted; });
}

bool activityMatches(const PrivilegeInfo& privilege, std::int32_t activity)
{
    if (activity == kActivityOther) {
        return true;
    }
    const auto& activities = privilege.Activities;
    if (activities && std::find(activities->begin(), activities->end(), activity) != activities->end()) {
        return true;
    }
    // Falls back to the name: activity 7 also matches a privilege whose ElementName contains
    // "Execute".
    const std::string text = upper(activityText(static_cast<std::uint16_t>(activity)));
    // Code 0 has an empty text, which find would locate in every name, so it is ruled out first.
    return !text.empty() && upper(privilege.ElementName.value_or("")).find(text) != std::string::npos;
}

// Takes the first service associated with the role and ignores further ones. The end test must
// come before the cursor is read.
CIM_RoleBasedAuthorizationService roleService(IClient* client, const CIM_Role& role)
{
    auto services = getRoleBasedAuthorizationServices(client, role, {});
    if (services.isEnd()) {
        throwNotSupported("assignRole");
    }
    return getRoleBasedAuthorizationService(services);
}

}  // namespace

EActivityNotSupported::EActivityNotSupported() : EPELKError(kModifyRoleFailed) {}

const char* EActivityNotSupported::userMessage() const noexcept
{
    return "Error: Activity not supported for the specified qualifier. Provide valid permission.";
}

std::optional<std::vector<PrivilegeInfo>> collectPrivilegeInfo(IClient* client)
{
    return collectClassRecords<CIM_Privilege>(
        client, [](const CIMEnumerationCursor& cursor) { return getPrivilege(cursor).snapshot(); });
}

// Enumerates the class through the role's client instead of following the association as
// roleService does, so the service found need not be tied to this role.
std::optional<CCIMInstance> enumerateRoleBasedAuthorizationServices(const COALObject& role)
{
    return firstInstanceOf<CIM_RoleBasedAuthorizationService>(role.getClient());
}

std::string modifyRoleReturnText(std::uint32_t value)
{
    static const char* const kTexts[] = {"Success", "Not Supported", "Unknown", "Timeout",
                                         "Failed",  "Invalid Parameter", "Inappropriate Privilege"};
    // The table covers 0 to 6; 7 to 31999 are reserved and 32000 to 65535 belong to vendors, so 5
    // gives "Invalid Parameter" and 4096 "DMTF Reserved".
    if (value < std::size(kTexts)) {
        return kTexts[value];
    }
    if (value < 32000) {
        return "DMTF Reserved";
    }
    return value <= 65535 ? "Vendor Specific" : "";
}

// An argument is omitted only through `leaveOut`: an empty list or empty targets still add their
// argument, without elements. The output arguments are not passed on, only the return code.
std::uint32_t invokeModifyRole(const CIM_RoleBasedAuthorizationService& service, std::vector<std::string> privileges,
                               std::vector<COALObject> targets, CIM_Role role, std::vector<std::string> leaveOut,
                               std::vector<MethodArgument> extra)
{
    CCIMArgument in;
    CCIMArgument out;
    if (!leftOut(leaveOut, "Privileges")) {
        in.addArg("Privileges", stringVectorData(privileges));
    }
    if (!leftOut(leaveOut, "RoleLimitedToTargets")) {
        std::vector<CCIMObjectPath> paths;
        for (const COALObject& target : targets) {
            paths.push_back(target.getObjectPath());
        }
        in.addArg("RoleLimitedToTargets", CCIMData::fromObjectPaths(paths));
    }
    if (!leftOut(leaveOut, "Role")) {
        in.addArg("Role", CCIMData::fromObjectPath(role.instance().getObjectPath()));
    }
    addArgs(in, extra);
    return invokeMethod(service.getClient(), service.getObjectPath(), "ModifyRole", in, &out);
}

// Builds its arguments as invokeModifyRole does, with one Identity reference and an array of role
// paths. A non-zero code is returned, not thrown, so the caller must check it.
std::uint32_t invokeAssignRoles(const CIM_RoleBasedAuthorizationService& service, COALObject identity,
                                std::vector<CIM_Role> roles, std::vector<std::string> leaveOut,
                                std::vector<MethodArgument> extra)
{
    CCIMArgument in;
    CCIMArgument out;
    if (!leftOut(leaveOut, "Identity")) {
        in.addArg("Identity", CCIMData::fromObjectPath(identity.instance().getObjectPath()));
    }
    if (!leftOut(leaveOut, "Roles")) {
        std::vector<CCIMObjectPath> paths;
        for (const CIM_Role& role : roles) {
            paths.push_back(role.getObjectPath());
        }
        in.addArg("Roles", CCIMData::fromObjectPaths(paths));
    }
    addArgs(in, extra);
    return invokeMethod(service.getClient(), service.getObjectPath(), "AssignRoles", in, &out);
}

bool privilegeMatches(const PrivilegeInfo& privilege, const RolePrivilegeEntry& wanted)
{
    // The InstanceID decides alone here; the scalars describe only the last permission of an entry
    // read from a role and would be a poor key.
    if (!wanted.instanceId.empty()) {
        return privilege.InstanceID && *privilege.InstanceID == wanted.instanceId;
    }
    // An empty qualifier places no condition, which leaves the activity to decide.
    return (wanted.qualifier.empty() || qualifierMatches(privilege, wanted.qualifier)) &&
           activityMatches(privilege, wanted.activity);
}

void modifyRolePrivileges(const CIMHandle<CIM_Role>& role, IClient* client, std::vector<RolePrivilegeEntry> wanted)
{
    // Comes first so that a role without the service fails before the privileges are enumerated.
    const CIM_RoleBasedAuthorizationService service = roleService(role->getClient(), *role);
    // The privileges the system offers, read once for every wanted entry.
    std::vector<PrivilegeInfo> offered;
    if (!wanted.empty()) {
        for (auto cursor = CIM_Privilege::enumerate(client); !cursor.isEnd(); cursor.next()) {
            offered.push_back(getPrivilege(cursor).snapshot());
        }
    }
    std::vector<CCIMInstance> privileges;
    bool supported = true;
    for (const RolePrivilegeEntry& entry : wanted) {
        // The first match in enumeration order wins, even if a later privilege would fit more
        // narrowly; sentPrivilege then trims it for a permission word.
        const auto match = std::find_if(offered.begin(), offered.end(), [&entry](const PrivilegeInfo& privilege) {
            return privilegeMatches(privilege, entry);
        });
        if (match == offered.end()) {
            supported = false;
            continue;
        }
        privileges.push_back(privilegeInstance(sentPrivilege(*match, entry)));
    }
    // Checked before the call because ModifyRole replaces the set: sending only the matched
    // entries would take the others away from the role.
    if (!supported) {
        raiseNotedFailure();
        throw EActivityNotSupported();
    }
    // ModifyRole replaces the role's privileges with the one Privileges
    // argument, so every privilege goes out in a single array.
    std::vector<MethodArgument> arguments;
    if (!privileges.empty()) {
        arguments.push_back({"Privileges", instanceArrayData(privileges)});
    }
    // "Privileges" is left out of the built-in arguments because that form carries plain strings;
    // the embedded instances follow through `arguments`. RoleLimitedToTargets is not left out, so
    // it goes with no paths.
    const std::uint32_t result = invokeModifyRole(service, {}, {}, *role, {"Privileges"}, arguments);
    if (result != 0) {
        throw EFunctionReturnedWithFailure("CIM_RoleBasedAuthorizationService::ModifyRole",
                                           modifyRoleReturnText(result), static_cast<int>(result));
    }
}

}  // namespace pelk
