// The enumeration cursor over the desktop fixture's accounts, in instances
// mode and in names mode, and its equality rules.
#include "cim/core/classes/CIM_Account.h"
#include "CimTestSupport.h"

#include <gtest/gtest.h>

namespace pelk {
namespace {

// Exercises CIMEnumerationCursor in both of its modes against an in-memory client that records its
// requests. In instances mode the accounts arrive with the enumeration, while in names mode each
// getAccount call costs a Get. The helper userIds takes its cursor by value and walks it to the
// end, so the caller's end flag stays as it was although the position is shared between copies.
// The later tests pin down equality and what happens on stepping past the last account.
std::vector<std::string> userIds(CIMEnumerationCursor cursor)
{
    std::vector<std::string> ids;
    for (; !cursor.isEnd(); cursor.next()) {
        ids.push_back(getAccount(cursor).readStringProperty("UserID").value_or("?"));
    }
    return ids;
}

CIMEnumerationCursor namesCursor(testing::InMemoryClient& client, const std::vector<std::string>& properties)
{
    // The raw call returns object paths instead of whole instances, which is what puts the cursor
    // in names mode. It is a recorded request too, so tests that look at later requests clear the
    // list first.
    auto result = client.enumerateInstanceNamesRaw(CCIMObjectPath("root/cimv2", "CIM_Account"));
    return CIMEnumerationCursor(result, &client, properties);
}

TEST(CursorTest, InstancesModeYieldsEveryAccountWithoutFurtherRequests)
{
    auto client = testing::desktopClient();
    auto cursor = CIM_Account::enumerateInstances(client.get(), {"UserID"}, emptyObjectPath());
    EXPECT_EQ(cursor.mode(), CIMEnumerationCursor::Mode::instances);
    CIM_Account first = getAccount(cursor);
    EXPECT_EQ(first.propertyList(), std::vector<std::string>{"UserID"});
    EXPECT_EQ(first.getClient(), client.get());
    EXPECT_EQ(first.getStringProperty("UserID"), "admin");
    // Reading the first account did not advance the cursor, so the walk still begins at admin.
    EXPECT_EQ(userIds(cursor), (std::vector<std::string>{"admin", "operator"}));
    EXPECT_EQ(client->requests().size(), 1U);
    EXPECT_EQ(client->requests().front().operation, "Enumerate");
}

TEST(CursorTest, NamesModeFetchesEachReadWithTheCursorList)
{
    auto client = testing::desktopClient();
    auto cursor = namesCursor(*client, {"UserID"});
    client->clearRequests();
    EXPECT_EQ(cursor.mode(), CIMEnumerationCursor::Mode::names);
    CIM_Account first = getAccount(cursor);
    EXPECT_TRUE(first.propertyList().empty());
    EXPECT_EQ(first.readStringProperty("UserID"), "admin");
    EXPECT_EQ(first.readStringProperty("ElementName"), std::nullopt);
    // One Get serves both property reads. The request asked for UserID alone, so ElementName reads
    // as nullopt and does not cause a second request.
    ASSERT_EQ(client->countOf("Get"), 1U);
    EXPECT_EQ(client->requests().back().properties, std::vector<std::string>{"UserID"});
    getAccount(cursor);
    EXPECT_EQ(client->countOf("Get"), 2U);  // every read is a request
    EXPECT_EQ(userIds(cursor), (std::vector<std::string>{"admin", "operator"}));
}

TEST(CursorTest, EqualityFollowsTheLeftCursorsMode)
{
    auto client = testing::desktopClient();
    const auto end = CIMEnumerationCursor::end();
    auto names = namesCursor(*client, {});
    auto instances = CIM_Account::enumerate(client.get());
    auto noInstances = CIM_Account::enumerate(client.get());
    auto copy = instances;

    struct Row {
        const char* name;
        // The rows hold references, so the cursors declared around the table must outlive it.
        const CIMEnumerationCursor& left;
        const CIMEnumerationCursor& right;
        bool equal;
    };
    auto emptyResult = CIMEnumerationCursor(
        client->enumerateInstances(CCIMObjectPath("root/cimv2", "CIM_Job"), 0, {}), client.get(), {});
    // The order of the operands matters. A live names cursor on the left differs from end, yet end
    // on the left equals that same cursor. Live instances differ from end in both orders, and even
    // from their own copy, so equals answers whether a cursor is finished and not whether two
    // cursors stand at the same place.
    const std::vector<Row> rows = {
        {"end with end", end, end, true},
        {"live instances with end", instances, end, false},
        {"end with live instances", end, instances, false},
        {"live names with end", names, end, false},
        {"end with live names", end, names, true},
        {"two live cursors", instances, noInstances, false},
        {"a cursor with its copy", instances, copy, false},
        {"empty result with end", emptyResult, end, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.left.equals(row.right), row.equal);
    }
}

TEST(CursorTest, AdvancingPastTheLastReachesTheEndAndCopiesShareThePosition)
{
    auto client = testing::accountsClient(3);
    auto cursor = CIM_Account::enumerate(client.get());
    auto copy = cursor;
    cursor.next();
    // The copy was taken before next() and never advanced itself, yet it reads the second account,
    // because the position is shared.
    EXPECT_EQ(getAccount(copy).readStringProperty("UserID"), "user1");
    cursor.next();
    EXPECT_FALSE(cursor.isEnd());
    cursor.next();
    EXPECT_TRUE(cursor.isEnd());
    EXPECT_FALSE(copy.isEnd());  // the end flag is each cursor's own
    // Reading at the end is an error of the caller and throws, so isEnd() has to be checked before
    // getAccount.
    EXPECT_THROW(getAccount(cursor), std::logic_error);

    auto names = namesCursor(*client, {});
    // The chained calls act on names itself: three steps over three accounts bring it to the end.
    names.next().next().next();
    EXPECT_TRUE(names.isEnd());
    EXPECT_TRUE(CIMEnumerationCursor::end().equals(names));
}

}  // namespace
}  // namespace pelk
