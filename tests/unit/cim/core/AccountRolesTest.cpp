// Password encoding and the matching of wanted privileges against the ones a system offers.
#include "cim/core/AccountChanges.h"
#include "cim/core/RoleMethods.h"

#include <gtest/gtest.h>

namespace pelk {
namespace {

// Pins down, without any client, how text becomes an octet string, when a privilege satisfies a
// wanted entry, and which text a numeric code gets at the edges of its ranges.
TEST(AccountRolesTest, OctetStrings)
{
    // The eight hex digits count their own four bytes as well as the payload: "abc" gives 4 + 3 =
    // 7, the empty text 4, and two bytes 6.
    EXPECT_EQ(encodeOctetString("abc"), "0x00000007616263");
    EXPECT_EQ(encodeOctetString(""), "0x00000004");
    EXPECT_EQ(encodeOctetString("\t\xE9"), "0x0000000609E9");
}

RolePrivilegeEntry wanted(std::int32_t activity, const char* qualifier, const char* instanceId = "")
{
    RolePrivilegeEntry entry;
    entry.activity = activity;
    entry.qualifier = qualifier;
    entry.instanceId = instanceId;
    return entry;
}

TEST(AccountRolesTest, PrivilegesMatchByWholeQualifier)
{
    PrivilegeInfo accountRead;
    accountRead.InstanceID = "P:1";
    accountRead.ElementName = "CIM_AccountManagement Read";
    accountRead.Activities = std::vector<std::uint16_t>{5, 6};
    accountRead.ActivityQualifiers = std::vector<std::string>{"CIM_AccountManagement", "CIM_AccountManagement"};

    struct Row {
        const char* name;
        RolePrivilegeEntry entry;
        bool matches;
    };
    // A given instanceId decides alone: P:1 matches despite activity 2 and qualifier x, while P:2
    // fails although activity and qualifier both fit. Without one, both must fit, except that
    // activity 1 accepts whatever the privilege grants.
    const std::vector<Row> rows = {
        {"qualifier in lower case", wanted(5, "cim_accountmanagement"), true},
        {"second activity of the privilege", wanted(6, "CIM_AccountManagement"), true},
        {"a prefix is not the qualifier", wanted(5, "CIM_Account"), false},
        {"activity not granted", wanted(2, "CIM_AccountManagement"), false},
        {"other takes any activity", wanted(1, "CIM_AccountManagement"), true},
        {"entry of the role matches itself only", wanted(2, "x", "P:1"), true},
        {"another privilege of the role", wanted(5, "CIM_AccountManagement", "P:2"),
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(privilegeMatches(accountRead, row.entry), row.matches);
    }
}

TEST(AccountRolesTest, ValueTexts)
{
    EXPECT_EQ(activityText(0), "");
    EXPECT_EQ(activityText(7), "Execute");
    // 15999 and 16000 sit on either side of the border between the two reserved ranges. Codes
    // without a text, such as 0 here or 70000 below, give an empty string rather than an error.
    EXPECT_EQ(activityText(15999), "DMTF Reserved");
    EXPECT_EQ(activityText(16000), "Vendor Reserved");
    EXPECT_EQ(qualifierFormatText(1), "");
    EXPECT_EQ(qualifierFormatText(11), "Packets");
    EXPECT_EQ(qualifierFormatText(12), "DMTF Reserved");
    EXPECT_EQ(modifyRoleReturnText(4096), "DMTF Reserved");
    EXPECT_EQ(modifyRoleReturnText(32768), "Vendor Specific");
    EXPECT_EQ(modifyRoleReturnText(70000), "");
}

}  // namespace
}  // namespace pelk
