// Reading roles and the privileges that belong to them.
#include "cim/core/RoleInfo.h"

#include "cim/core/AssociationTables.h"
#include "cim/core/Associations.h"
#include "cim/core/SecondaryRead.h"
#include "cim/core/classes/CIM_Privilege.h"

#include <exception>

namespace pelk {

namespace {

// Joins each role to the InstanceIDs of its privileges in one of two ways. collectRoleInfo lists
// the roles first, then tries to read the memberships and the privileges as two whole tables and
// matches them in memory. When either table is refused, it goes role by role through getRoleInfo,
// makeRoleInfo and CIM_Role::getPrivileges, which follows the association from that role. On both
// paths a privilege read that throws costs only the Privileges field, and the role's own snapshot
// is still returned.
constexpr std::uint16_t kStatic = 2;
const char* const kPrivilegeClass = "CIM_Privilege";

// A privilege read that failed is a failed read of the privileges; call in a
// catch block.
void noteUnlessAbsent(const std::exception& error)
{
    // Other outcomes are dropped silently here; the callers leave Privileges absent in either
    // case.
    if (readOutcome(error) == ReadOutcome::failed) {
        failedRead(kPrivilegeClass, error);
    }
}


// What a listing of roles joins instead of walking from every role.
struct PrivilegeTables {
    AssociationTable memberships;
    InstanceTable privileges;
};

// Both tables, one enumeration each; none when the system refuses one.
std::optional<PrivilegeTables> readPrivilegeTables(IClient* client)
{
    // Read first, so that a refusal here spares the second enumeration.
    auto memberships = AssociationTable::read(client, kRolePrivileges);
    if (!memberships) {
        return std::nullopt;
    }
    // InstanceID is the one property joinedRoleInfo reads from these rows; a join that needs more
    // must ask for it here.
    auto privileges = InstanceTable::read(client, "CIM_Privilege", {"InstanceID"});
    if (!privileges) {
        return std::nullopt;
    }
    return PrivilegeTables{std::move(*memberships), std::move(*privileges)};
}

// As makeRoleInfo, from the tables: the InstanceID of every privilege among
// the members of the role, `members` being the role's far ends.
RoleInfo joinedRoleInfo(const PrivilegeTables& tables, const CIMHandle<CIM_Role>& role,
                        const std::vector<CCIMObjectPath>& members)
{
    RoleInfo info{role->snapshot(), std::nullopt};
    try {
        // The IDs gather in a local list and move into the record only after the loop, so a throw
        // midway cannot leave a partial list behind.
        std::vector<std::string> ids;
        for (const CCIMObjectPath& member : members) {
            // A member path without a row in the privilege table adds nothing to the list.
            if (const CCIMInstance* found = tables.privileges.find(member)) {
                // A privilege without an InstanceID still counts, as an empty text.
                ids.push_back(COALObject(*found).readStringProperty("InstanceID").value_or(""));
            }
        }
        // Keeps the rule of RoleInfo that Privileges is absent rather than present and empty.
        if (!ids.empty()) {
            info.Privileges = std::move(ids);
        }
    } catch (const std::exception& error) {
        noteUnlessAbsent(error);
        info.Privileges.reset();
    }
    return info;
}

// The roles joined with the tables: every membership's role end names one
// listed role, or no role's privileges are told.
std::vector<RoleInfo> joinedRoleInfos(const PrivilegeTables& tables, const std::vector<CIMHandle<CIM_Role>>& roles)
{
    // Filled in the order of `roles`, because the far ends are matched back to the roles by
    // position below.
    std::vector<CCIMInstance> listed;
    for (const CIMHandle<CIM_Role>& role : roles) {
        listed.push_back(role->instance());
    }
    std::vector<std::vector<CCIMObjectPath>> members;
    try {
        // One call resolves the memberships of all roles, so a throw here leaves every role
        // without privileges, though each is still listed.
        members = tables.memberships.farEndsOf(InstanceTable::of(CIM_Role::cimClassName, listed));
    } catch (const std::exception& error) {
        noteUnlessAbsent(error);
        std::vector<RoleInfo> infos;
        for (const CIMHandle<CIM_Role>& role : roles) {
            infos.push_back(RoleInfo{role->snapshot(), std::nullopt});
        }
        return infos;
    }
    std::vector<RoleInfo> infos;
    for (std::size_t i = 0; i < roles.size(); ++i) {
        // Relies on farEndsOf giving one list per listed role in the same order: members[i]
        // belongs to roles[i].
        infos.push_back(joinedRoleInfo(tables, roles[i], members[i]));
    }
    return infos;
}

// Walks the association from one role and copies its privileges out, asking only for `properties`.
// Nothing is caught here, so a failed walk reaches the caller. The handle must not be empty.
std::vector<CIM_Privilege> rolePrivileges(const CIMHandle<CIM_Role>& role, const std::vector<std::string>& properties)
{
    IClient* client = role->getClient();
    std::vector<CIM_Privilege> privileges;
    for (auto cursor = getRolePrivileges(client, *role, properties); !cursor.isEnd(); cursor.next()) {
        privileges.push_back(getPrivilege(cursor));
    }
    return privileges;
}

template <class Read>
auto guardedRead(Read read) -> decltype(read())
{
    return readOrNothing(kPrivilegeClass, read);
}

}  // namespace

// Gives one entry per privilege, not one per permission: a privilege with three activities stays a
// single entry with three list elements.
std::vector<RolePrivilegeEntry> CIM_Role::getPrivileges(const CIMHandle<CIM_Role>& role)
{
    std::vector<RolePrivilegeEntry> entries;
    for (CIM_Privilege& privilege :
         rolePrivileges(role, {"InstanceID", "ElementName", "Activities", "ActivityQualifiers", "QualifierFormats"})) {
        RolePrivilegeEntry entry;
        auto id = guardedRead([&] { return std::optional(privilege.getStringProperty("InstanceID")); });
        auto name = guardedRead([&] { return std::optional(privilege.getStringProperty("ElementName")); });
        auto activities = guardedRead([&] { return privilege.getUint16ArrayProperty("Activities"); });
        auto qualifiers = guardedRead([&] { return privilege.getStringArrayProperty("ActivityQualifiers"); });
        auto formats = guardedRead([&] { return privilege.getUint16ArrayProperty("QualifierFormats"); });
        entry.instanceId = id.value_or("");
        entry.elementName = name.value_or("");
        // Each round overwrites the scalars, so the last index remains: Activities {5, 7} on {"A",
        // "B"} ends with activity 7 and qualifier "B". Without activities the entry keeps its
        // defaults, activity 1 and format 2.
        for (std::size_t i = 0; i < activities.size(); ++i) {
            entry.activity = activities[i];
            entry.activityText = activityText(activities[i]);
            // The parallel lists may be shorter than Activities, hence a bounds check for each.
            if (i < qualifiers.size()) {
                entry.qualifier = qualifiers[i];
            }
            if (i < formats.size()) {
                entry.qualifierFormat = formats[i];
                entry.qualifierFormatText = qualifierFormatText(formats[i]);
            }
        }
        // The lists are moved only now because the loop above still reads them.
        entry.activities = std::move(activities);
        entry.activityQualifiers = std::move(qualifiers);
        entry.qualifierFormats = std::move(formats);
        entries.push_back(std::move(entry));
    }
    return entries;
}

// A lighter form of getPrivileges that fills the name and the two codes. The lists, texts and
// instanceId stay empty, so withdrawPermission finds nothing to take out of these entries.
std::vector<RolePrivilegeEntry> CIM_Role::getPrivilegeCodes(const CIMHandle<CIM_Role>& role)
{
    std::vector<RolePrivilegeEntry> entries;
    for (CIM_Privilege& privilege : rolePrivileges(role, {"ElementName"})) {
        RolePrivilegeEntry entry;
        entry.elementName =
            guardedRead([&] { return std::optional(privilege.getStringProperty("ElementName")); }).value_or("");
        auto activities = guardedRead([&] { return privilege.getUint16ArrayProperty("Activities"); });
        auto formats = guardedRead([&] { return privilege.getUint16ArrayProperty("QualifierFormats"); });
        // back() needs a non-empty list; otherwise the default activity 1 stays.
        if (!activities.empty()) {
            entry.activity = activities.back();
        }
        if (!formats.empty()) {
            entry.qualifierFormat = formats.back();
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

RoleInfo makeRoleInfo(const CIM_RoleSnapshot& snapshot, const CIMHandle<CIM_Role>* role)
{
    RoleInfo info{snapshot, std::nullopt};
    // Without a usable handle there is nothing to walk from, so the snapshot goes back alone.
    if (role == nullptr || role->empty()) {
        return info;
    }
    try {
        std::vector<std::string> ids;
        for (const RolePrivilegeEntry& entry : CIM_Role::getPrivileges(*role)) {
            ids.push_back(entry.instanceId);
        }
        if (!ids.empty()) {
            info.Privileges = std::move(ids);
        }
    } catch (const std::exception& error) {
        noteUnlessAbsent(error);
        info.Privileges.reset();
    }
    return info;
}

RoleInfo getRoleInfo(const CIMHandle<CIM_Role>& role) { return makeRoleInfo(role->snapshot(), &role); }

// The tables are read once, after the roles and only when there are any; a
// system that refuses them gets the walk from every role.
std::optional<std::vector<RoleInfo>> collectRoleInfo(IClient* client)
{
    auto roles = collectClassRecords<CIM_Role>(
        client, [](const CIMEnumerationCursor& cursor) { return CIM_Role::fromObject(getRole(cursor)); });
    // Keeps two cases apart: a failed enumeration gives no value, while a system without roles
    // gives an empty list.
    if (!roles || roles->empty()) {
        return roles ? std::optional(std::vector<RoleInfo>{}) : std::nullopt;
    }
    if (auto tables = readPrivilegeTables(client)) {
        return joinedRoleInfos(*tables, *roles);
    }
    std::vector<RoleInfo> infos;
    for (const CIMHandle<CIM_Role>& role : *roles) {
        infos.push_back(getRoleInfo(role));
    }
    return infos;
}

// Only the first code counts: {2, 3} is static, {3, 2} is not. The presence and emptiness tests
// must come before front().
bool isStaticRole(const CIM_RoleSnapshot& role)
{
    return role.RoleCharacteristics && !role.RoleCharacteristics->empty() && role.RoleCharacteristics->front() == kStatic;
}

}  // namespace pelk
