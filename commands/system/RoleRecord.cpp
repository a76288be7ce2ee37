// The output record of one role.
#include "commands/system/RoleRecord.h"

#include "cim/core/RoleMethods.h"
#include "commands/TextOutput.h"
#include "core/OutputResult.h"

#include <iostream>

namespace vantrel {

// Turns the CIM information of a role into a flat output record and writes that record as JSON
// members or as a text block. Both make functions go through fillRoleDispatcher and differ in
// where the privileges come from: makeRoleDispatcher takes the list held in RoleInfo,
// makeRoleShowRecord reads the role's privileges itself. Text values pass through valueOrNA while
// the record is filled, which is why print compares with "N/A".
void Role_Dispatcher::toJson(Json::Value& out) const
{
    writeIdentity(out);
    setTextMembers(out, {{"InstanceID", instanceId}, {"Caption", caption}, {"Description", description},
                         {"ElementName", elementName}, {"Name", name}, {"BusinessCategory", businessCategory},
                         {"CommonName", commonName}, {"displayPrivileges", displayPrivileges}});
    writeOptionalList(out, "RoleCharacteristics", roleCharacteristics);
    // The flag is false for an empty list, so the writer can tell "no privileges" from a list with
    // content.
    writeStringArray(out, "Privileges", privileges, !privileges.empty());
}

void Role_Dispatcher::print(bool verbose) const
{
    std::cout << "\nRole Instance " << instanceNumber << "\n";
    if (name != "N/A" || verbose) {
        std::cout << std::left;
        // width() holds for the next insertion only, so it is set again before each label; the
        // value after the label is not padded.
        std::cout.width(kRecordLabelWidth);
        std::cout << "Role Name" << ": " << name << "\n" << std::flush;
    }
    if (!privileges.empty()) {
        std::cout << std::left;
        std::cout.width(kRecordLabelWidth);
        std::cout << "Privileges" << ": ";
        for (std::size_t i = 0; i < privileges.size(); ++i) {
            // The separator goes before each entry but the first, so two privileges a and b print
            // as "a, b".
            std::cout << (i > 0 ? ", " : "") << privileges[i];
        }
        std::cout << "\n" << std::flush;
    } else if (verbose) {
        std::cout << std::left;
        std::cout.width(kRecordLabelWidth);
        std::cout << "Privileges" << ": N/A\n" << std::flush;
    }
}

void fillRoleDispatcher(Role_Dispatcher& record, const pelk::RoleInfo& role, std::int32_t instanceNumber,
                        const std::vector<std::string>& privileges)
{
    // Resetting first drops whatever the caller's record held; setIdentity has to come after it or
    // the identity would be lost.
    record = Role_Dispatcher{};
    record.setIdentity(instanceNumber, "/DASH/v1/RoleCollection/Role", "#Role.v1_0_0.Role");
    record.name = valueOrNA(role.Name);
    record.elementName = valueOrNA(role.ElementName);
    record.instanceId = valueOrNA(role.InstanceID);
    record.caption = valueOrNA(role.Caption);
    record.description = valueOrNA(role.Description);
    record.businessCategory = valueOrNA(role.BusinessCategory);
    record.commonName = valueOrNA(role.CommonName);
    // Copies the converted text, so this line must stay below the assignment of elementName.
    record.displayPrivileges = record.elementName;
    record.roleCharacteristics = role.RoleCharacteristicsTexts;
    record.privileges = privileges;
}

Role_Dispatcher makeRoleDispatcher(const pelk::RoleInfo& role, std::int32_t instanceNumber)
{
    Role_Dispatcher record;
    // An absent privilege list becomes an empty one and is shown like a role without privileges.
    fillRoleDispatcher(record, role, instanceNumber, role.Privileges.value_or(std::vector<std::string>{}));
    return record;
}

Role_Dispatcher makeRoleShowRecord(const pelk::CIMHandle<pelk::CIM_Role>& role, std::int32_t instanceNumber)
{
    const pelk::RoleInfo info = pelk::getRoleInfo(role);
    std::vector<std::string> privileges;
    for (const pelk::RolePrivilegeEntry& entry : pelk::CIM_Role::getPrivileges(role)) {
        privileges.push_back(entry.instanceId);
    }
    Role_Dispatcher record;
    fillRoleDispatcher(record, info, instanceNumber, privileges);
    return record;
}

}  // namespace vantrel
