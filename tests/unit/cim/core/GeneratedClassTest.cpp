// The generated class pattern: class enumeration, snapshot records and their
// text fields, object copies and handles.
#include "cim/core/classes/CIM_Account.h"
#include "cim/core/SecondaryRead.h"
#include "cim/core/classes/CIM_Identity.h"
#include "CimTestSupport.h"
#include "wsman/PelkError.h"

#include <gtest/gtest.h>

namespace pelk {
namespace {

// Follows CIM_Account from enumeration to plain snapshot records, and checks the handles that hold
// such objects. Enumerating gives a cursor, getAccount reads the object at its position, and
// snapshot() copies its values into optional fields with text fields beside them. The helper
// snapshotOf does this for one account with extra properties; its client is destroyed on return,
// so the record has to stand on its own. Other tests inject faults to tell an absent class from a
// failed read.
CIM_AccountSnapshot snapshotOf(const Json::Value& extra)
{
    auto client = testing::accountsClient(1, extra);
    return getAccount(CIM_Account::enumerate(client.get())).snapshot();
}

TEST(GeneratedClassTest, DesktopAccountSnapshot)
{
    auto client = testing::desktopClient();
    auto snapshots = CIM_Account::snapshotAll(client.get());
    // A failed enumeration gives an empty optional, so this has to stop the test before the list
    // is dereferenced.
    ASSERT_TRUE(snapshots);
    ASSERT_EQ(snapshots->size(), 2U);
    const CIM_AccountSnapshot& admin = snapshots->front();
    EXPECT_EQ(admin.UserID, "admin");
    EXPECT_EQ(admin.Name, "Account0");
    EXPECT_EQ(admin.EnabledState, 2);
    EXPECT_EQ(admin.EnabledStateText, "Enabled");
    EXPECT_EQ(admin.RequestedStateText, "Not Applicable");
    EXPECT_FALSE(admin.UserPassword);  // null in the fixture
    EXPECT_FALSE(admin.HealthState);
    EXPECT_FALSE(admin.HealthStateText);
    EXPECT_EQ(client->requests().size(), 1U);  // the snapshots cost no request
}

TEST(GeneratedClassTest, TextFieldsFollowTheirValues)
{
    struct Row {
        const char* name;
        const char* json;
        std::optional<std::string> enabledStateText;
        std::optional<std::string> healthStateText;
        std::optional<std::vector<std::string>> availableTexts;
    };
    // A text field is nullopt only when its code is absent. HealthState 7 is present but has no
    // text, which gives an empty string. EnabledState 1 takes its text from OtherEnabledState and
    // falls back to "Other" without it. Lists are mapped element by element, so an empty list
    // stays present and empty.
    const std::vector<Row> rows = {
        {"health without text", R"({"HealthState": 7})", std::nullopt, "", std::nullopt},
        {"other state with its text", R"({"EnabledState": 1, "OtherEnabledState": "Sleeping"})", "Sleeping",
         std::nullopt, std::nullopt},
        {"other state without text", R"({"EnabledState": 1})", "Other", std::nullopt, std::nullopt},
        {"list of states", R"({"AvailableRequestedStates": [2, 3, 20]})", std::nullopt, std::nullopt,
         std::vector<std::string>{"Enabled", "Disabled", "DMTF Reserved"}},
        {"empty list", R"({"AvailableRequestedStates": []})", std::nullopt, std::nullopt, std::vector<std::string>{}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CIM_AccountSnapshot record = snapshotOf(testing::parseJson(row.json));
        EXPECT_EQ(record.EnabledStateText, row.enabledStateText);
        EXPECT_EQ(record.HealthStateText, row.healthStateText);
        EXPECT_EQ(record.AvailableRequestedStatesTexts, row.availableTexts);
    }
}

TEST(GeneratedClassTest, SnapshotOfAPartialObjectShowsWhatItHolds)
{
    auto client = testing::accountsClient(1);
    CIM_Account account(CCIMInstance(testing::accountPath(*client, 0)));
    // The object is built from a bare path, so it needs its client before the property read below.
    account.initialize(client.get());
    account.getStringProperty("UserID");
    // The snapshot takes what the object holds at this moment and does not fill the gaps: after
    // the single read of UserID, ElementName stays empty.
    CIM_AccountSnapshot record = account.snapshot();
    EXPECT_EQ(record.UserID, "user0");
    EXPECT_FALSE(record.ElementName);
}

TEST(GeneratedClassTest, FailedEnumerationIsAFailedReadAndAnAbsentClassTheEndCursor)
{
    auto client = testing::desktopClient();
    client->addFault("CIM_Account", "Enumerate", testing::FaultKind::destinationUnreachable);
    // This fault is treated as the class being absent, so the end cursor comes back without an
    // exception and without a FailedReadLog in scope.
    EXPECT_TRUE(CIM_Account::enumerate(client.get()).isEnd());

    auto failing = testing::desktopClient();
    failing->addFault("CIM_Account", "Enumerate");
    EXPECT_THROW(CIM_Account::enumerate(failing.get()), ECIMError);
    // The same fault that makes enumerate throw becomes nullopt here, which callers can tell apart
    // from an empty list.
    EXPECT_FALSE(CIM_Account::snapshotAll(failing.get()).has_value());
    auto lost = testing::desktopClient();
    lost->addFault("CIM_Account", "Enumerate", testing::FaultKind::connectionLost);
    EXPECT_THROW(CIM_Account::enumerate(lost.get()), EConnectionFailed);
    // While this log is alive, the fault that threw above is recorded in it and enumerate returns
    // the end cursor. It is therefore declared after the checks that expect exceptions.
    FailedReadLog log;
    EXPECT_TRUE(CIM_Account::enumerate(failing.get()).isEnd());
    const std::vector<FailedRead> failures = log.take();
    ASSERT_EQ(failures.size(), 1U);
    EXPECT_EQ(failures[0].what, "CIM_Account");
}

TEST(GeneratedClassTest, GivenPathIsUsedUnchanged)
{
    auto client = testing::desktopClient();
    // The class in the given path wins over the class the method is called on, so this request
    // goes out for CIM_Identity. The plain enumerate call further down asks for CIM_Account again.
    auto cursor = CIM_Account::enumerateInstances(client.get(), {}, CCIMObjectPath("root/cimv2", "CIM_Identity"));
    EXPECT_EQ(client->requests().back().className, "CIM_Identity");
    EXPECT_FALSE(cursor.isEnd());
    EXPECT_EQ(getAccount(CIM_Account::enumerate(client.get())).getClient(), client.get());
    EXPECT_EQ(client->requests().back().className, "CIM_Account");
}

TEST(GeneratedClassTest, HandlesOwnCopiesThatShareTheInstance)
{
    CIMHandle<CIM_Account> empty;
    // An empty handle has no object to duplicate, so its copy must be empty as well.
    CIMHandle<CIM_Account> emptyCopy(empty);
    EXPECT_TRUE(emptyCopy.empty());

    auto client = testing::desktopClient();
    CIM_Identity identity = getIdentity(CIM_Identity::enumerate(client.get()));
    CIMHandle<CIM_Account> foreign = CIM_Account::fromObject(identity);  // no class check
    ASSERT_FALSE(foreign.empty());
    EXPECT_EQ(foreign->instance().native(), identity.instance().native());
    EXPECT_EQ(foreign->getClient(), client.get());

    CIMHandle<CIM_Account> copy(foreign);
    // Each handle owns a separate CIM_Account object, so the pointers differ, while both objects
    // refer to one native instance.
    EXPECT_NE(copy.get(), foreign.get());
    EXPECT_EQ(copy->instance().native(), foreign->instance().native());
    EXPECT_EQ(copy->propertyList(), foreign->propertyList());
}

}  // namespace
}  // namespace pelk
