// Reading accounts with their roles, enabling, disabling and deleting them.
#include "cim/core/AccountInfo.h"

#include "cim/core/AssociationTables.h"
#include "cim/core/Associations.h"
#include "cim/core/CIMClassPattern.h"
#include "cim/core/SecondaryRead.h"
#include "cim/core/ValueMaps.h"
#include "cim/core/classes/CIM_Identity.h"
#include "wsman/PelkError.h"

#include <exception>

namespace pelk {

namespace {

constexpr std::uint16_t kEnable = 2;
constexpr std::uint16_t kDisable = 3;

const std::vector<std::string> kRoleNameProperties = {"ElementName", "Name"};
// The role table holds the role's keys too, which tell a role apart where
// its own reference carries none.
const std::vector<std::string> kRoleTableProperties = {"ElementName", "Name", "CreationClassName"};

// What a listing of accounts joins instead of walking from every account.
// The identities themselves are not listed (nothing of them is shown): the
// two associations meet at the identities the first one's ends name.
struct AccountRoleTables {
    AssociationTable identities;
    AssociationTable memberships;
    InstanceTable roles;
};

// The three tables, one enumeration each; none when the system refuses one.
std::optional<AccountRoleTables> readAccountRoleTables(IClient* client)
{
    auto identities = AssociationTable::read(client, kAssignedIdentity);
    if (!identities) {
        return std::nullopt;
    }
    auto memberships = AssociationTable::read(client, kIdentityRoles);
    if (!memberships) {
        return std::nullopt;
    }
    auto roles = InstanceTable::read(client, "CIM_Role", kRoleTableProperties);
    if (!roles) {
        return std::nullopt;
    }
    return AccountRoleTables{std::move(*identities), std::move(*memberships), std::move(*roles)};
}

// A role read that failed is a failed read of the roles; call in a catch block.
void noteUnlessAbsent(const std::exception& error)
{
    if (readOutcome(error) == ReadOutcome::failed) {
        failedRead("CIM_Role", error);
    }
}

int changeState(const CIMHandle<CIM_Account>& account, std::uint16_t state)
{
    if (!account->hasRequestedStatesSupported()) {
        throwNotSupported("CIM_Account::RequestStateChange Method not supported");
    }
    const std::uint32_t result = account->requestStateChange(state);
    if (result != 0) {
        throw EFunctionReturnedWithFailure("CIM_Account::RequestStateChange", requestStateChangeResultText(result),
                                           static_cast<int>(result));
    }
    return 0;
}

// The ElementName of every role of every identity of `account`; nothing when
// there is none or a step failed (a failed read, SecondaryRead.h).
// `properties` narrows the role reads.
std::optional<std::vector<std::string>> roleNames(const COALObject& account,
                                                  const std::vector<std::string>& properties)
{
    try {
        std::vector<std::string> names;
        IClient* client = account.getClient();
        for (auto identities = getAssignedIdentities(client, account, {}); !identities.isEnd(); identities.next()) {
            const CIM_Identity identity = getIdentity(identities);
            for (auto roles = getIdentityRoles(identity.getClient(), identity, properties); !roles.isEnd();
                 roles.next()) {
                CIM_Role role = getRole(roles);
                names.push_back(role.getStringProperty("ElementName"));
            }
        }
        if (names.empty()) {
            return std::nullopt;
        }
        return names;
    } catch (const std::exception& error) {
        // Roles that could not be read are not roles the account lacks.
        noteUnlessAbsent(error);
        return std::nullopt;
    }
}

// As roleNames, from the tables: the identities of the account (`rows`, its
// rows in the identities table), the roles each identity is a member of
// (`memberships`, by the identity's position in `identities`), and the
// ElementName of each role.
std::optional<std::vector<std::string>> joinedRoleNames(const AccountRoleTables& tables, const COALObject& account,
                                                        const std::vector<std::size_t>& rows,
                                                        const FarEndInstances& identities,
                                                        const std::vector<std::vector<CCIMObjectPath>>& memberships)
{
    try {
        std::vector<std::string> names;
        for (std::size_t row : rows) {
            for (const CCIMObjectPath& reference : memberships[identities.ofRow(row)]) {
                // A far end of another class is not a role.
                const CCIMInstance* found = tables.roles.find(reference);
                if (found == nullptr) {
                    continue;
                }
                CIM_Role role(*found);
                role.initialize(account.getClient());
                role.setPropertyList(kRoleNameProperties, false);
                names.push_back(role.getStringProperty("ElementName"));
            }
        }
        if (names.empty()) {
            return std::nullopt;
        }
        return names;
    } catch (const std::exception& error) {
        noteUnlessAbsent(error);
        return std::nullopt;
    }
}

// The roles of every listed account from the tables: every identity's
// account end names one listed account, the identity end of each of those
// holds a key, and no membership's identity end names several of the
// identities the identity ends name, or holds no key, or no account's roles
// are told. One that names none of them is an identity no account holds; the
// identity end of an element that is no account is not followed.
void joinAccountRoles(const AccountRoleTables& tables, const std::vector<CIM_Account>& accounts,
                      std::vector<AccountInfo>& infos)
{
    std::vector<CCIMInstance> listed;
    for (const CIM_Account& account : accounts) {
        listed.push_back(account.instance());
    }
    std::vector<std::vector<std::size_t>> rows;
    std::optional<FarEndInstances> identities;
    std::vector<std::vector<CCIMObjectPath>> memberships;
    try {
        rows = tables.identities.rowsOf(InstanceTable::of(CIM_Account::cimClassName, listed));
        identities = tables.identities.farEndInstances(kAssignedIdentity.resultClass, rows);
        memberships = tables.memberships.farEndsOf(*identities);
    } catch (const std::exception& error) {
        noteUnlessAbsent(error);
        return;
    }
    for (std::size_t i = 0; i < accounts.size(); ++i) {
        infos[i].Roles = joinedRoleNames(tables, accounts[i], rows[i], *identities, memberships);
    }
}

}  // namespace

int CIM_Account::enable(const CIMHandle<CIM_Account>& account) { return changeState(account, kEnable); }

int CIM_Account::disable(const CIMHandle<CIM_Account>& account) { return changeState(account, kDisable); }

AccountInfo makeAccountInfo(const CIM_AccountSnapshot& snapshot, const CIMHandle<CIM_Account>* account)
{
    AccountInfo info{snapshot, std::nullopt};
    if (account != nullptr && !account->empty()) {
        info.Roles = roleNames(**account, {});
    }
    return info;
}

// The tables are read once, after the accounts and only when there are
// any; a system that refuses them gets the walks from every account.
std::optional<std::vector<AccountInfo>> collectAccountInfo(IClient* client)
{
    auto accounts = collectClassRecords<CIM_Account>(client, [](const CIMEnumerationCursor& cursor) {
        CIM_Account account = getAccount(cursor);
        account.clearPropertyList(false);
        return account;
    });
    if (!accounts) {
        return std::nullopt;
    }
    std::vector<AccountInfo> infos;
    for (const CIM_Account& account : *accounts) {
        infos.push_back(makeAccountInfo(account.snapshot(), nullptr));
    }
    if (accounts->empty()) {
        return infos;
    }
    if (auto tables = readAccountRoleTables(client)) {
        joinAccountRoles(*tables, *accounts, infos);
        return infos;
    }
    for (std::size_t i = 0; i < accounts->size(); ++i) {
        infos[i].Roles = roleNames((*accounts)[i], kRoleNameProperties);
    }
    return infos;
}

std::vector<CIMHandle<CIM_Role>> getAccountRoles(const CIMHandle<CIM_Account>& account)
{
    IClient* client = account->getClient();
    std::vector<CIMHandle<CIM_Role>> roles;
    for (auto identities = getAssignedIdentities(client, *account, {}); !identities.isEnd(); identities.next()) {
        const CIM_Identity identity = getIdentity(identities);
        for (auto cursor = getIdentityRoles(identity.getClient(), identity, {}); !cursor.isEnd(); cursor.next()) {
            roles.push_back(CIM_Role::fromObject(getRole(cursor)));
        }
    }
    return roles;
}

void deleteInstance(const COALObject& object)
{
    IClient* client = object.getClient();
    raiseUnreportedFailure();
    client->deleteInstance(namedInstancePath(object.getObjectPath()));
}

}  // namespace pelk
