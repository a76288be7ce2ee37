// The output record of one account.
#include "commands/system/UserRecord.h"

#include "commands/TextOutput.h"
#include "core/OutputResult.h"

#include <iostream>

namespace vantrel {

void ManagerAccount_Dispatcher::toJson(Json::Value& out) const
{
    // The identity comes from the base record and the five text members are written in any case,
    // with "N/A" as their text when the account had no value. The two lists go through
    // writeOptionalList because they may be absent.
    writeIdentity(out);
    setTextMembers(out, {{"Name", name}, {"UserId", userId}, {"ElementName", elementName},
                         {"EnabledState", enabledState}, {"RequestedState", requestedState}});
    writeOptionalList(out, "OrganizationName", organizationName);
    writeOptionalList(out, "AssociatedRoles", associatedRoles);
}

void ManagerAccount_Dispatcher::print(bool verbose) const
{
    std::cout << "\nUser Instance " << instanceNumber << "\n";
    printProperties({{"Name", name},
                     {"User id", userId},
                     {"Element Name", elementName},
                     {"Enabled State", enabledState},
                     {"Requested State", requestedState}},
                    kRecordLabelWidth, verbose);
    // One line for each organization, with the label repeated. A present but empty list prints
    // nothing, so no emptiness test is needed here.
    if (organizationName) {
        for (const std::string& entry : *organizationName) {
            std::cout << std::left;
            // A stream width holds for the next output only and must be set again for each entry;
            // std::left stays in force.
            std::cout.width(kRecordLabelWidth);
            std::cout << "Organization Name(s)" << ": " << entry << "\n" << std::flush;
        }
    }
    // Unlike the organizations, the roles share one label that is written before the loop, so an
    // empty list must be kept out or the label would stand alone.
    if (associatedRoles && !associatedRoles->empty()) {
        const std::vector<std::string>& roles = *associatedRoles;
        std::cout << std::left;
        std::cout.width(kRecordLabelWidth);
        std::cout << "Associated Role(s)" << ": ";
        for (std::size_t i = 0; i < roles.size(); ++i) {
            if (i > 0) {
                // The two extra blanks stand for the ": " after the label, so the second and later
                // roles line up under the first.
                std::cout << ",\n" << std::string(kRecordLabelWidth + 2, ' ');
            }
            std::cout << roles[i];
        }
        std::cout << "\n" << std::flush;
    }
}

void buildManagerAccountCollection(ManagerAccount_Dispatcher& record, const pelk::AccountInfo& account,
                                   std::int32_t instanceNumber)
{
    // Clears whatever a reused record held from another account. It must come before setIdentity,
    // whose values it would otherwise wipe out.
    record = ManagerAccount_Dispatcher{};
    record.setIdentity(instanceNumber, "/DASH/v1/ManagerAccountCollection/ManagerAccount",
                       "#ManagerAccount.v1_0_0.ManagerAccount");
    // A fixed text, the same for all accounts; the account's own name is in userId.
    record.name = "ManagerAccount";
    record.userId = valueOrNA(account.UserID);
    record.elementName = valueOrNA(account.ElementName);
    record.enabledState = valueOrNA(account.EnabledStateText);
    record.requestedState = valueOrNA(account.RequestedStateText);
    // The lists are taken over as they are: an absent one stays absent and is not turned into
    // "N/A", which lets print() leave its line out.
    record.organizationName = account.OrganizationName;
    record.associatedRoles = account.Roles;
}

ManagerAccount_Dispatcher makeManagerAccountDispatcher(const pelk::AccountInfo& account, std::int32_t instanceNumber)
{
    ManagerAccount_Dispatcher record;
    buildManagerAccountCollection(record, account, instanceNumber);
    return record;
}

}  // namespace vantrel
