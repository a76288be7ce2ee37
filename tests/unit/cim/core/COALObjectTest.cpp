// The fetch rule of the object base: which typed reads send a request, with
// which property list, and what state the object is left in.
#include "cim/core/classes/CIM_Account.h"
#include "CimTestSupport.h"
#include "wsman/PelkError.h"

#include <gtest/gtest.h>

namespace pelk {
namespace {

using testing::InMemoryClient;

// Checks when a typed read is answered from the instance an object holds and when it sends a Get.
// The object starts with only its keys, a client and no property list. A read of a listed property
// is answered locally as long as the instance is not partial; an unlisted one is fetched alone and
// leaves the instance partial. The requests logged by the client, together with instancePartial(),
// show which rule applied.
class COALObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Json::Value extra;
        extra["Caption"] = "caption";
        extra["Description"] = "description";
        client = testing::accountsClient(1, extra);
        // A fresh object: a client-side instance that carries only the keys.
        account = std::make_unique<CIM_Account>(CCIMInstance(testing::accountPath(*client, 0)));
        account->initialize(client.get());
    }

    // Looks at the latest request of whatever kind, and needs at least one: back() on an empty log
    // is undefined.
    std::vector<std::string> lastGet() const { return client->requests().back().properties; }

    std::unique_ptr<InMemoryClient> client;
    std::unique_ptr<CIM_Account> account;
};

TEST_F(COALObjectTest, FreshObjectFetchesEachReadAlone)
{
    EXPECT_EQ(account->getElementName(), "element0");
    EXPECT_EQ(client->countOf("Get"), 1U);
    EXPECT_EQ(lastGet(), std::vector<std::string>{"ElementName"});
    EXPECT_TRUE(account->instancePartial());
    EXPECT_EQ(account->getElementName(), "element0");
    // The value just fetched is not reused: with no list set, the same read sends a second Get.
    EXPECT_EQ(client->countOf("Get"), 2U);
}

TEST_F(COALObjectTest, ListedReadsAreAnsweredUntilAnUnlistedOneIsFetched)
{
    account->setPropertyList({"Caption", "Description"}, false);
    account->refresh();
    client->clearRequests();

    EXPECT_EQ(account->getStringProperty("Caption"), "caption");
    EXPECT_TRUE(client->requests().empty());

    // Fetching UserID alone replaces the instance that held the listed values. The next read of
    // Description, though listed, therefore has to send the whole list again, which makes the
    // instance complete: two Gets in all.
    EXPECT_EQ(account->getStringProperty("UserID"), "user0");
    EXPECT_EQ(lastGet(), std::vector<std::string>{"UserID"});
    EXPECT_TRUE(account->instancePartial());

    EXPECT_EQ(account->getStringProperty("Description"), "description");
    EXPECT_EQ(lastGet(), (std::vector<std::string>{"Caption", "Description"}));
    EXPECT_FALSE(account->instancePartial());
    EXPECT_EQ(client->countOf("Get"), 2U);
}

TEST_F(COALObjectTest, NamesDifferingInCaseAreNotListed)
{
    account->setPropertyList({"caption"}, false);
    EXPECT_EQ(account->getStringProperty("Caption"), "caption");
    // Had "caption" counted as listed, the read would have been answered locally and no Get
    // logged.
    EXPECT_EQ(lastGet(), std::vector<std::string>{"Caption"});
}

TEST_F(COALObjectTest, DroppedListFetchesAloneButRefreshStillSendsIt)
{
    account->setPropertyList({"Caption"}, false);
    account->dropPropertyList();
    account->getStringProperty("Caption");
    EXPECT_EQ(lastGet(), std::vector<std::string>{"Caption"});
    account->refresh();
    EXPECT_EQ(lastGet(), std::vector<std::string>{"Caption"});
    // Both requests carry the same single name, so this flag tells them apart: the read alone
    // leaves the instance partial, the refresh with the kept list does not.
    EXPECT_FALSE(account->instancePartial());
}

TEST_F(COALObjectTest, RefreshWithEmptyListAsksForEverything)
{
    account->refresh();
    EXPECT_TRUE(lastGet().empty());
    // readStringProperty looks only at the held instance, so the value must have come with the
    // refresh.
    EXPECT_EQ(account->readStringProperty("UserID"), "user0");
}

TEST_F(COALObjectTest, CopiesShareTheInstanceUntilOneIsReplaced)
{
    CIM_Account copy(*account);
    EXPECT_EQ(copy.instance().native(), account->instance().native());
    EXPECT_EQ(copy.getClient(), client.get());
    copy.refresh();
    EXPECT_NE(copy.instance().native(), account->instance().native());
    // Only the copy moved to a new instance; the original still holds just its keys and therefore
    // has no UserID.
    EXPECT_EQ(account->readStringProperty("UserID"), std::nullopt);
    EXPECT_EQ(copy.readStringProperty("UserID"), "user0");
}

TEST_F(COALObjectTest, FailedFetchKeepsInstanceAndFlags)
{
    // Passing true marks the instance partial, so even the listed Caption needs a Get, and that
    // Get runs into the fault.
    account->setPropertyList({"Caption"}, true);
    const CMPIInstance* before = account->instance().native();
    client->addFault("CIM_Account", "Get");
    EXPECT_THROW(account->getStringProperty("Caption"), ECIMError);
    EXPECT_EQ(account->instance().native(), before);
    EXPECT_TRUE(account->instancePartial());


    auto lost = testing::accountsClient(1);
    // Repeats the check for a refresh whose connection is lost: another exception type, but the
    // same instance is kept.
    lost->addFault("*", "Get", testing::FaultKind::connectionLost);
    account->initialize(lost.get());
    EXPECT_THROW(account->refresh(), EConnectionFailed);
    EXPECT_EQ(account->instance().native(), before);
}

TEST_F(COALObjectTest, ObjectWithoutClientRaisesTheLogicError)
{
    CIM_Account orphan(CCIMInstance(testing::accountPath(*client, 0)));
    try {
        orphan.getElementName();
        FAIL() << "no exception";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "COALObject::getClient() called before initialize()");
    }
    EXPECT_THROW(orphan.refresh(), std::logic_error);
    // The error is raised before anything is sent.
    EXPECT_TRUE(client->requests().empty());
}

}  // namespace
}  // namespace pelk
