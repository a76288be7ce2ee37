// A role's privileges read with every permission they grant, single
// permissions taken out of them, and the one Privileges array that ModifyRole
// receives, against the desktop fixture.
#include "CimTestSupport.h"
#include "cim/core/RoleMethods.h"
#include "wsman/cmpi/CMPIArgs.h"
#include "wsman/cmpi/CMPIArray.h"
#include "wsman/cmpi/CMPIInstance.h"
#include "wsman/cmpi/CMPIString.h"

#include <gtest/gtest.h>

namespace pelk {
namespace {

// One privilege as ModifyRole received it: its name, its lists as text and
// its InstanceID.
struct SentPrivilege {
    std::string elementName;
    std::vector<std::string> activities;
    std::vector<std::string> qualifiers;
    std::vector<std::string> formats;
    std::string instanceId;
    // Compares all five members, so EXPECT_EQ on the sent list also notices a changed name, format
    // or InstanceID.
    bool operator==(const SentPrivilege&) const = default;
};

// Must stand before the overload for SentPrivilege: its operands are std types, so lookup at that
// point finds only overloads declared earlier in this namespace.
std::ostream& operator<<(std::ostream& out, const std::vector<std::string>& list)
{
    out << "{";
    for (const std::string& item : list) {
        out << item << " ";
    }
    return out << "}";
}

std::ostream& operator<<(std::ostream& out, const SentPrivilege& p)
{
    // The quotes make an empty InstanceID visible in a failure message.
    return out << p.elementName << " " << p.activities << " " << p.qualifiers << " " << p.formats << " '"
               << p.instanceId << "'";
}

// Reads the string member of the value union, so it is meant for string data. A null string
// becomes an empty text, which makes an absent InstanceID and an empty one look alike.
std::string text(const CMPIData& data)
{
    return data.value.string != nullptr && data.value.string->getCharPtr() != nullptr
               ? data.value.string->getCharPtr()
               : "";
}

// A property that cannot be read or has a null array gives an empty list. The elements are read as
// strings, which is why the expected activities are written "5" and not 5.
std::vector<std::string> texts(const CMPIInstance& instance, const char* name)
{
    CMPIStatus rc;
    const CMPIData data = instance.getProperty(name, &rc);
    std::vector<std::string> out;
    if (rc.rc != CMPI_RC_OK || data.value.array == nullptr) {
        return out;
    }
    for (CMPICount i = 0; i < data.value.array->getSize(); ++i) {
        out.push_back(text(data.value.array->getElementAt(i)));
    }
    return out;
}

CCIMPropertyValue returnZero()
{
    CMPIData zero;
    zero.type = CMPI_uint32;
    zero.state = CMPI_goodValue;
    zero.value.uint32 = 0;
    return CCIMPropertyValue(zero, false);
}

class RolePrivilegesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        client = testing::desktopClient();
        // Replaces ModifyRole by a handler that only records its input and reports 0. The stored
        // role is not changed, so a test may call the method several times from the same starting
        // state.
        client->onMethod("CIM_RoleBasedAuthorizationService", "ModifyRole",
                         [this](testing::FixtureInstance&, const CCIMArgument& in, CCIMArgument*) {
                             record(in);
                             return returnZero();
                         });
        auto cursor = CIM_Role::enumerate(client.get());
        cursor.next();  // the desktop's second role: "Operator", Activities {5, 6, 7} on "*"
        operatorRole = CIM_Role::fromObject(getRole(cursor));
    }

    void record(const CCIMArgument& in)
    {
        ++calls;
        // Everything but the call counter describes the latest call only, so a loop over several
        // calls can check each one separately.
        privilegesArguments = 0;
        for (CMPICount i = 0; i < in.getArgCount(); ++i) {
            std::string name;
            in.getArgAt(i, name);
            // Counted by walking through all arguments, because a lookup by name yields a single
            // one and would hide privileges sent as several arguments of the same name.
            privilegesArguments += name == "Privileges" ? 1 : 0;
        }
        CMPIStatus rc;
        const CMPIData data = in.native()->getArg("Privileges", &rc);
        sent.clear();
        // Without the argument the list stays empty and the type keeps its earlier value.
        if (rc.rc != CMPI_RC_OK) {
            return;
        }
        privilegesType = data.type;
        for (CMPICount i = 0; i < data.value.array->getSize(); ++i) {
            const CMPIInstance& privilege = *data.value.array->getElementAt(i).value.inst;
            CMPIStatus nameRc;
            CMPIStatus idRc;
            sent.push_back({text(privilege.getProperty("ElementName", &nameRc)), texts(privilege, "Activities"),
                            texts(privilege, "ActivityQualifiers"), texts(privilege, "QualifierFormats"),
                            text(privilege.getProperty("InstanceID", &idRc))});
        }
    }

    std::unique_ptr<testing::InMemoryClient> client;
    CIMHandle<CIM_Role> operatorRole;
    int calls = 0;
    int privilegesArguments = 0;
    CMPIType privilegesType = CMPI_null;
    std::vector<SentPrivilege> sent;
};

// Fills only the scalar fields and leaves the parallel lists empty. This is the form of a newly
// requested permission, in contrast to entries from getPrivileges, which carry the lists and an
// InstanceID.
RolePrivilegeEntry permission(std::int32_t activity, const char* qualifier)
{
    RolePrivilegeEntry entry;
    entry.activity = activity;
    entry.qualifier = qualifier;
    return entry;
}

TEST_F(RolePrivilegesTest, EntriesKeepEveryPermissionOfThePrivilege)
{
    const std::vector<RolePrivilegeEntry> entries = CIM_Role::getPrivileges(operatorRole);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].instanceId, "DASHSIM:Privilege:Operator");
    EXPECT_EQ(entries[0].activities, (std::vector<std::uint16_t>{5, 6, 7}));
    EXPECT_EQ(entries[0].activityQualifiers, (std::vector<std::string>{"*", "*", "*"}));
    EXPECT_EQ(entries[0].qualifierFormats, (std::vector<std::uint16_t>{9, 9, 9}));
    EXPECT_EQ(entries[0].activity, 7);  // the scalars still show the last index
    for (std::int32_t activity : {5, 6, 7}) {
        SCOPED_TRACE(activity);
        EXPECT_TRUE(grantsPermission(entries[0], activity, "*"));
    }
    EXPECT_FALSE(grantsPermission(entries[0], 2, "*"));
    // "*" is compared as a plain qualifier and does not act as a wildcard for class names.
    EXPECT_FALSE(grantsPermission(entries[0], 5, "CIM_Account"));
}

TEST(RolePrivilegeEditTest, WithdrawingTakesOutOnePermission)
{
    RolePrivilegeEntry privilege;
    // The three lists are parallel: one index describes one permission, so every removal must take
    // the same index out of each of them.
    privilege.activities = {5, 6, 5};
    privilege.activityQualifiers = {"A", "A", "B"};
    privilege.qualifierFormats = {2, 2, 3};

    // Activity 5 occurs at index 0 with "A" and at index 2 with "B". Only index 2 matches both
    // parts, so {5, 6} remains and not {6, 5}.
    EXPECT_TRUE(withdrawPermission(privilege, 5, "B"));
    EXPECT_EQ(privilege.activities, (std::vector<std::uint16_t>{5, 6}));
    EXPECT_EQ(privilege.activityQualifiers, (std::vector<std::string>{"A", "A"}));
    EXPECT_EQ(privilege.qualifierFormats, (std::vector<std::uint16_t>{2, 2}));
    // False is returned both when nothing matches, as here with the entry left unchanged, and when
    // the last permission has just been removed, as two lines below. A caller who must tell the
    // two apart has to look at the activities.
    EXPECT_FALSE(withdrawPermission(privilege, 5, "a")) << "qualifiers compare exactly";
    EXPECT_TRUE(withdrawPermission(privilege, 5, "A"));
    EXPECT_FALSE(withdrawPermission(privilege, 6, "A")) << "nothing left: the caller drops the entry";
    EXPECT_TRUE(privilege.activities.empty());

    // With empty lists the scalar activity and qualifier are compared, and the qualifier must
    // match in full, not as a prefix.
    const RolePrivilegeEntry word = permission(5, "CIM_Account");
    EXPECT_TRUE(grantsPermission(word, 5, "CIM_Account"));
    EXPECT_FALSE(grantsPermission(word, 5, "CIM_AccountManagement"));
}

TEST_F(RolePrivilegesTest, ModifyRoleGetsEveryPrivilegeInOneArray)
{
    std::vector<RolePrivilegeEntry> wanted = CIM_Role::getPrivileges(operatorRole);
    wanted.push_back(permission(6, "*"));

    modifyRolePrivileges(operatorRole, client.get(), wanted);

    EXPECT_EQ(calls, 1);
    EXPECT_EQ(privilegesArguments, 1);
    EXPECT_EQ(privilegesType, CMPI_instance | CMPI_ARRAY);
    // The existing privilege goes back with its name and InstanceID. The added one gets a name
    // made of its qualifier and activity, "* Write", and no InstanceID.
    const std::vector<SentPrivilege> expected = {
        {"Operator rights", {"5", "6", "7"}, {"*", "*", "*"}, {"9", "9", "9"}, "DASHSIM:Privilege:Operator"},
        {"* Write", {"6"}, {"*"}, {"9"}, ""},
    };
    EXPECT_EQ(sent, expected);
}

// A permission word grants that one permission, whatever privilege of the
// system showed that it is offered: the desktop offers bundles ("Administrator
// rights" is activities 1-7 on "*"), and none of a bundle's other activities
// may ride along.
TEST_F(RolePrivilegesTest, PermissionWordSendsThatPermissionAlone)
{
    // A privilege that grants exactly one permission, needed for the last row below, where it is
    // sent itself with its InstanceID in place of a newly made one.
    testing::FixtureInstance single{"root/cimv2", "CIM_Privilege", {}, {}};
    single.row["InstanceID"] = "P:AccountRead";
    single.row["ElementName"] = "CIM_Account Read";
    single.row["Activities"].append(5);
    single.row["ActivityQualifiers"].append("CIM_Account");
    single.row["QualifierFormats"].append(2);
    single.keyTexts["InstanceID"] = "P:AccountRead";
    client->repository().add(single);

    struct Row {
        const char* name;
        RolePrivilegeEntry word;
        SentPrivilege sent;
    };
    // The qualifier "cim_account" finds "CIM_Account" and goes out in the privilege's spelling, so
    // this search ignores letter case, unlike withdrawPermission. The first three rows are met
    // only by something broader, so a new privilege without InstanceID is sent.
    const std::vector<Row> rows = {
        {.name = "read out of the administrator bundle",
         .word = permission(5, "*"),
         .sent = {"* Read", {"5"}, {"*"}, {"9"}, ""}},
        {.name = "other out of the bundle, which grants activity 1 among others",
         .word = permission(1, "*"),
         .sent = {"* Other", {"1"}, {"*"}, {"9"}, ""}},
        {.name = "qualifier matched by the privilege's name keeps the class-name format",
         .word = permission(6, "Operator"),
         .sent = {"Operator Write", {"6"}, {"Operator"}, {"2"}, ""}},
        {.name = "a privilege of exactly that permission goes as it is",
         .word = permission(5, "cim_account"),
         .sent = {"CIM_Account Read", {"5"}, {"CIM_Account"}, {"2"}, "P:AccountRead"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        modifyRolePrivileges(operatorRole, client.get(), {row.word});
        EXPECT_EQ(sent, std::vector<SentPrivilege>{row.sent});
    }
}

TEST_F(RolePrivilegesTest, WithdrawnPermissionLeavesTheOthersOfItsPrivilege)
{
    std::vector<RolePrivilegeEntry> wanted = CIM_Role::getPrivileges(operatorRole);
    // Takes activity 5 out of the copy at hand; the role itself changes only through the call
    // below. The InstanceID stays, so the shortened lists are sent for the same privilege.
    ASSERT_TRUE(withdrawPermission(wanted[0], 5, "*"));

    modifyRolePrivileges(operatorRole, client.get(), wanted);

    EXPECT_EQ(sent, (std::vector<SentPrivilege>{
                        {"Operator rights", {"6", "7"}, {"*", "*"}, {"9", "9"}, "DASHSIM:Privilege:Operator"}}));
}

// A permission no privilege grants is the object layer's failure to report,
// never its text to print: nothing reaches either stream and nothing is sent.
TEST_F(RolePrivilegesTest, UnofferedPermissionFailsSilentlyWithoutSending)
{
    // The role's own privilege is kept in the list, so the test also shows that one unknown
    // permission stops the whole call and not just its own entry.
    std::vector<RolePrivilegeEntry> wanted = CIM_Role::getPrivileges(operatorRole);
    wanted.push_back(permission(5, "CIM_NoSuchClass"));

    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    try {
        modifyRolePrivileges(operatorRole, client.get(), wanted);
        // Does not return from the test, unlike FAIL, so both captures below are still ended.
        ADD_FAILURE() << "no exception";
    } catch (const EActivityNotSupported& refusal) {
        EXPECT_EQ(refusal.code(), 18);
        EXPECT_STREQ(refusal.what(), "Modify Role failed");
        EXPECT_STREQ(refusal.userMessage(),
                     "Error: Activity not supported for the specified qualifier. Provide valid permission.");
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(calls, 0);
}

TEST_F(RolePrivilegesTest, NoPrivilegesSendsNoPrivilegesArgument)
{
    modifyRolePrivileges(operatorRole, client.get(), {});
    EXPECT_EQ(calls, 1);
    // An empty list leaves the argument out altogether instead of sending an empty array, but the
    // method is still called.
    EXPECT_EQ(privilegesArguments, 0);
    EXPECT_TRUE(sent.empty());
}

}  // namespace
}  // namespace pelk
