// The listings of accounts with their roles and of roles with their
// privileges: the association classes read once each and joined on the
// client, and the walks per instance when the system refuses that.
#include "CimTestSupport.h"
#include "cim/core/AccountInfo.h"
#include "cim/core/RoleInfo.h"
#include "cim/core/SameInstance.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>

namespace pelk {
namespace {

Json::Value desktopRoot()
{
    std::ifstream file(std::string(VANTREL_SOURCE_DIR) + "/tools/dashsim/fixtures/desktop.json");
    return testing::parseJson(std::string(std::istreambuf_iterator<char>(file), {}));
}

Json::Value& rows(Json::Value& root, const char* className)
{
    return root["namespaces"]["root/cimv2"][className];
}

Json::Value reference(const char* className, const Json::Value& keys)
{
    Json::Value path;
    path["class"] = className;
    path["namespace"] = "root/cimv2";
    path["keys"] = keys;
    return path;
}

Json::Value link(const char* left, Json::Value leftPath, const char* right, Json::Value rightPath)
{
    Json::Value row;
    row[left] = std::move(leftPath);
    row[right] = std::move(rightPath);
    return row;
}

// Account "Extra<i>" with its own identity, a member of the role `role`.
void addAccount(Json::Value& root, int i, const std::string& role = "ReadOnly")
{
    Json::Value account = rows(root, "CIM_Account")[0];
    account["Name"] = "Extra" + std::to_string(i);
    account["UserID"] = "extra" + std::to_string(i);
    rows(root, "CIM_Account").append(account);
    Json::Value accountKeys;
    for (const char* key : {"SystemCreationClassName", "SystemName", "CreationClassName", "Name"}) {
        accountKeys[key] = account[key];
    }
    Json::Value identityKeys;
    identityKeys["InstanceID"] = "Extra:Identity:" + std::to_string(i);
    Json::Value identity = identityKeys;
    rows(root, "CIM_Identity").append(identity);
    rows(root, "CIM_AssignedIdentity")
        .append(link("IdentityInfo", reference("CIM_Identity", identityKeys), "ManagedElement",
                     reference("CIM_Account", accountKeys)));
    Json::Value roleKeys;
    roleKeys["CreationClassName"] = "CIM_Role";
    roleKeys["Name"] = role;
    rows(root, "CIM_MemberOfCollection")
        .append(link("Collection", reference("CIM_Role", roleKeys), "Member",
                     reference("CIM_Identity", identityKeys)));
}

// Role "Extra<i>" whose one privilege is "Extra:Privilege:<i>".
void addRole(Json::Value& root, int i)
{
    Json::Value roleKeys;
    roleKeys["CreationClassName"] = "CIM_Role";
    roleKeys["Name"] = "Extra" + std::to_string(i);
    Json::Value role = roleKeys;
    role["ElementName"] = roleKeys["Name"];
    rows(root, "CIM_Role").append(role);
    Json::Value privilegeKeys;
    privilegeKeys["InstanceID"] = "Extra:Privilege:" + std::to_string(i);
    rows(root, "CIM_Privilege").append(privilegeKeys);
    rows(root, "CIM_MemberOfCollection")
        .append(link("Collection", reference("CIM_Role", roleKeys), "Member",
                     reference("CIM_Privilege", privilegeKeys)));
}

std::unique_ptr<testing::InMemoryClient> clientOf(const Json::Value& root)
{
    return std::make_unique<testing::InMemoryClient>(testing::FixtureRepository::fromJson(root));
}

using RoleNames = std::vector<std::pair<std::string, std::optional<std::vector<std::string>>>>;

RoleNames accountRoles(testing::InMemoryClient& client)
{
    RoleNames listed;
    const auto records = collectAccountInfo(&client);
    for (const AccountInfo& info : records.value()) {
        listed.emplace_back(info.UserID.value_or(""), info.Roles);
    }
    return listed;
}

RoleNames rolePrivileges(testing::InMemoryClient& client)
{
    RoleNames listed;
    const auto records = collectRoleInfo(&client);
    for (const RoleInfo& info : records.value()) {
        listed.emplace_back(info.Name.value_or(""), info.Privileges);
    }
    return listed;
}

using Names = std::vector<std::string>;

TEST(AccountRoleListingsTest, AccountsJoinTheirRolesFromOneEnumerationOfEachClass)
{
    const RoleNames desktop = {{"admin", Names{"Administrator"}}, {"operator", Names{"Operator"}}};
    Json::Value root = desktopRoot();
    auto client = clientOf(root);
    EXPECT_EQ(accountRoles(*client), desktop);
    EXPECT_EQ(client->countOf("Enumerate"), 4U);
    EXPECT_EQ(client->requests().size(), 4U);

    for (int i = 0; i < 3; ++i) {
        addAccount(root, i);
    }
    auto grown = clientOf(root);
    RoleNames expected = desktop;
    for (int i = 0; i < 3; ++i) {
        expected.emplace_back("extra" + std::to_string(i), Names{"ReadOnly"});
    }
    EXPECT_EQ(accountRoles(*grown), expected);
    EXPECT_EQ(grown->requests().size(), 4U);
}

// The two associations meet at the identities the assignments name; no
// identity is listed, so none needs to be there to be joined, and a
// membership of an identity no assignment names is no account's.
TEST(AccountRoleListingsTest, AccountsMeetTheirRolesAtTheIdentitiesTheAssignmentsName)
{
    struct Row {
        const char* name;
        // InstanceID of the identity the assignment of each account, and the
        // membership of each identity, names.
        std::array<const char*, 2> assigned;
        std::array<const char*, 2> members;
        RoleNames expected;
    };
    const Row cases[] = {
        {.name = "identities named alike by both, none listed",
         .assigned = {"Elsewhere:0", "Elsewhere:1"},
         .members = {"Elsewhere:0", "Elsewhere:1"},
         .expected = {{"admin", Names{"Administrator"}}, {"operator", Names{"Operator"}}}},
        {.name = "a membership of an identity no account holds",
         .assigned = {"DASHSIM:Identity:0", "DASHSIM:Identity:1"},
         .members = {"Unassigned", "DASHSIM:Identity:1"},
         .expected = {{"admin", std::nullopt}, {"operator", Names{"Operator"}}}},
        {.name = "one identity assigned to both accounts",
         .assigned = {"DASHSIM:Identity:0", "DASHSIM:Identity:0"},
         .members = {"DASHSIM:Identity:0", "DASHSIM:Identity:0"},
         .expected = {{"admin", Names{"Administrator", "Operator"}}, {"operator", Names{"Administrator", "Operator"}}}},
    };
    for (const Row& row : cases) {
        SCOPED_TRACE(row.name);
        Json::Value root = desktopRoot();
        rows(root, "CIM_Identity") = Json::arrayValue;
        for (int i = 0; i < 2; ++i) {
            rows(root, "CIM_AssignedIdentity")[i]["IdentityInfo"]["keys"]["InstanceID"] = row.assigned[i];
            // The memberships of the identities follow the three of the privileges.
            rows(root, "CIM_MemberOfCollection")[3 + i]["Member"]["keys"]["InstanceID"] = row.members[i];
        }
        auto client = clientOf(root);
        EXPECT_EQ(accountRoles(*client), row.expected);
    }
}

TEST(AccountRoleListingsTest, RolesJoinTheirPrivilegesFromThreeEnumerations)
{
    const RoleNames desktop = {{"Administrator", Names{"DASHSIM:Privilege:Administrator"}},
                               {"Operator", Names{"DASHSIM:Privilege:Operator"}},
                               {"ReadOnly", Names{"DASHSIM:Privilege:ReadOnly"}}};
    Json::Value root = desktopRoot();
    auto client = clientOf(root);
    EXPECT_EQ(rolePrivileges(*client), desktop);
    EXPECT_EQ(client->countOf("Enumerate"), 3U);
    EXPECT_EQ(client->requests().size(), 3U);

    addRole(root, 0);
    addRole(root, 1);
    auto grown = clientOf(root);
    RoleNames expected = desktop;
    expected.emplace_back("Extra0", Names{"Extra:Privilege:0"});
    expected.emplace_back("Extra1", Names{"Extra:Privilege:1"});
    EXPECT_EQ(rolePrivileges(*grown), expected);
    EXPECT_EQ(grown->requests().size(), 3U);
}

TEST(AccountRoleListingsTest, RefusedTablesFallBackToTheWalks)
{
    Json::Value root = desktopRoot();
    addAccount(root, 0);
    addRole(root, 0);
    const auto joined = clientOf(root);
    const RoleNames accounts = accountRoles(*joined);
    const RoleNames roles = rolePrivileges(*joined);
    ASSERT_EQ(joined->countOf("Associators"), 0U);

    struct Row {
        const char* refused;
        bool accounts;
        std::size_t walks;  // 2 per account (identities, then roles), 1 per role
    };
    const Row cases[] = {
        {"CIM_AssignedIdentity", true, 6},
        {"CIM_MemberOfCollection", true, 6},
        {"CIM_Role", true, 6},
        {"CIM_MemberOfCollection", false, 4},
        {"CIM_Privilege", false, 4},
    };
    for (const Row& row : cases) {
        SCOPED_TRACE(std::string(row.refused) + (row.accounts ? " for accounts" : " for roles"));
        auto client = clientOf(root);
        client->addFault(row.refused, "Enumerate", testing::FaultKind::destinationUnreachable);
        EXPECT_EQ(row.accounts ? accountRoles(*client) : rolePrivileges(*client), row.accounts ? accounts : roles);
        EXPECT_EQ(client->countOf("Associators"), row.walks);
    }
}

TEST(AccountRoleListingsTest, RolesThatCouldNotBeReadFailTheListing)
{
    // Neither the table nor the walks could be read (the connection lost, an
    // enumeration stopped): accounts without their roles would pass for
    // accounts that have none.
    auto client = clientOf(desktopRoot());
    client->addFault("CIM_MemberOfCollection", "*", testing::FaultKind::connectionLost);
    EXPECT_THROW(collectAccountInfo(client.get()), EConnectionFailed);
}

// The joins look each reference up among the instances it can name: the
// pairs compared grow with the instances, not with their square.
TEST(AccountRoleListingsTest, JoinsCompareAFewPairsPerInstance)
{
    constexpr int kExtra = 400;
    Json::Value root = desktopRoot();
    for (int i = 0; i < kExtra; ++i) {
        addRole(root, i);
        addAccount(root, i, "Extra" + std::to_string(i));
    }
    auto client = clientOf(root);

    std::size_t before = sameInstanceComparisonsForTesting();
    const RoleNames accounts = accountRoles(*client);
    const std::size_t accountPairs = sameInstanceComparisonsForTesting() - before;
    before = sameInstanceComparisonsForTesting();
    const RoleNames roles = rolePrivileges(*client);
    const std::size_t rolePairs = sameInstanceComparisonsForTesting() - before;

    ASSERT_EQ(accounts.size(), 2U + kExtra);
    ASSERT_EQ(roles.size(), 3U + kExtra);
    for (int i = 0; i < kExtra; ++i) {
        const std::string name = "Extra" + std::to_string(i);
        EXPECT_EQ(accounts[2 + i], RoleNames::value_type("extra" + std::to_string(i), Names{name}));
        EXPECT_EQ(roles[3 + i], RoleNames::value_type(name, Names{"Extra:Privilege:" + std::to_string(i)}));
    }
    // Three lookups per account (identity, membership, role), two per role.
    EXPECT_LE(accountPairs, 4U * accounts.size());
    EXPECT_LE(rolePairs, 3U * roles.size());
}

// A near end of the joins that names no listed instance, or several (it
// keeps only keys every instance shares), fails the listing rather than
// leave an instance without its rows. The identities, which are not listed,
// are the ones the assignments name.
TEST(AccountRoleListingsTest, ANearEndThatNamesNoListedInstanceFailsTheListing)
{
    struct Row {
        const char* name;
        const char* table;
        int row;
        const char* end;
        const char* key;
        Json::Value value;
        bool accounts;
    };
    const Row cases[] = {
        {"role end, Name left out", "CIM_MemberOfCollection", 0, "Collection", "Name", Json::Value(), false},
        {"role end, another Name", "CIM_MemberOfCollection", 0, "Collection", "Name", "Nobody", false},
        {"role end, Name in another case", "CIM_MemberOfCollection", 0, "Collection", "Name", "aDMINISTRATOR", false},
        {"account end, Name left out", "CIM_AssignedIdentity", 0, "ManagedElement", "Name", Json::Value(), true},
        {"account end, another Name", "CIM_AssignedIdentity", 0, "ManagedElement", "Name", "Nobody", true},
        {"identity end of a membership, InstanceID left out", "CIM_MemberOfCollection", 3, "Member", "InstanceID",
         Json::Value(), true},
        {"identity end of an assignment, InstanceID left out", "CIM_AssignedIdentity", 0, "IdentityInfo",
         "InstanceID", Json::Value(), true},
    };
    for (const Row& row : cases) {
        SCOPED_TRACE(row.name);
        Json::Value root = desktopRoot();
        Json::Value& keys = rows(root, row.table)[row.row][row.end]["keys"];
        if (row.value.isNull()) {
            keys.removeMember(row.key);
        } else {
            keys[row.key] = row.value;
        }
        auto client = clientOf(root);
        if (row.accounts) {
            EXPECT_THROW(collectAccountInfo(client.get()), EReferenceNamesNoInstance);
        } else {
            EXPECT_THROW(collectRoleInfo(client.get()), EReferenceNamesNoInstance);
        }
    }
}

// Two assignments name identity 0, one with a key more, so they are kept as
// two identities: a membership reference holding both keys names both, and
// telling neither for certain, fails the listing rather than give its role
// to one of them.
TEST(AccountRoleListingsTest, AMembershipNamingSeveralAssignedIdentitiesFailsTheListing)
{
    Json::Value root = desktopRoot();
    rows(root, "CIM_AssignedIdentity")[0]["IdentityInfo"]["keys"]["SystemName"] = "S";
    rows(root, "CIM_AssignedIdentity")[1]["IdentityInfo"]["keys"]["InstanceID"] = "DASHSIM:Identity:0";
    rows(root, "CIM_MemberOfCollection")[3]["Member"]["keys"]["SystemName"] = "S";
    auto client = clientOf(root);
    EXPECT_THROW(collectAccountInfo(client.get()), EReferenceNamesNoInstance);
}

TEST(AccountRoleListingsTest, NoTablesAreReadWithoutInstances)
{
    Json::Value root = desktopRoot();
    rows(root, "CIM_Account") = Json::arrayValue;
    rows(root, "CIM_Role") = Json::arrayValue;
    auto client = clientOf(root);
    EXPECT_TRUE(collectAccountInfo(client.get()).value().empty());
    EXPECT_TRUE(collectRoleInfo(client.get()).value().empty());
    EXPECT_EQ(client->requests().size(), 2U);
}

}  // namespace
}  // namespace pelk
