// Association walks: the instance request, the fallback to the path request
// with one fetch per read, and walks that fail or find nothing.
#include "cim/core/classes/CIM_Account.h"
#include "cim/core/classes/CIM_Identity.h"
#include "cim/core/classes/CIM_LogicalDevice.h"
#include "cim/core/Associations.h"
#include "CimTestSupport.h"
#include "wsman/PelkError.h"

#include <gtest/gtest.h>

namespace pelk {
namespace {

using testing::FaultKind;

// Runs association walks against an in-memory client and checks both the rows they yield and the
// requests they send. Each test starts from the first account of the desktop fixture and an empty
// request log. A walk first asks for instances; when that request fails it asks for paths, and the
// cursor then fetches each object as it is read. Injected faults steer a walk onto one of these
// routes, and the log shows which one it took.
class AssociationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        client = testing::desktopClient();
        account = std::make_unique<CIM_Account>(getAccount(CIM_Account::enumerate(client.get())));
        // The enumeration above is logged too; left in, it would spoil the exact request counts in
        // the tests.
        client->clearRequests();
    }

    std::vector<std::string> identities(CIMEnumerationCursor cursor)
    {
        std::vector<std::string> ids;
        for (; !cursor.isEnd(); cursor.next()) {
            // A missing InstanceID becomes "?" so that it shows up as a mismatch instead of
            // shortening the list.
            ids.push_back(getIdentity(cursor).readStringProperty("InstanceID").value_or("?"));
        }
        return ids;
    }

    std::unique_ptr<testing::InMemoryClient> client;
    std::unique_ptr<CIM_Account> account;
};

TEST_F(AssociationsTest, InstanceRequestAnswersTheWalk)
{
    auto cursor = getAssignedIdentities(client.get(), *account, {"InstanceID"});
    EXPECT_EQ(cursor.mode(), CIMEnumerationCursor::Mode::instances);
    EXPECT_EQ(identities(cursor), std::vector<std::string>{"DASHSIM:Identity:0"});
    // Checked after the rows were read, so it also proves that reading in instance mode sends
    // nothing more.
    ASSERT_EQ(client->requests().size(), 1U);
    const auto& request = client->requests().front();
    EXPECT_EQ(request.operation, "Associators");
    EXPECT_EQ(request.className, "CIM_Identity");
    EXPECT_EQ(request.properties, std::vector<std::string>{"InstanceID"});
}

TEST_F(AssociationsTest, FaultedInstanceRequestFallsBackToNamesAndFetchesEachObject)
{
    // The fault is registered under the association class here and under the result class in later
    // tests; either one hits the instance request. AssociatorNames stays usable, which leaves the
    // fallback a way to succeed.
    client->addFault("CIM_AssignedIdentity", "Associators");
    auto cursor = getAssignedIdentities(client.get(), *account, {"InstanceID"});
    EXPECT_EQ(cursor.mode(), CIMEnumerationCursor::Mode::names);
    EXPECT_EQ(client->countOf("AssociatorNames"), 1U);
    // Opening the walk collects paths only. The one Get appears once the identity is read, and it
    // carries the property list given to the walk.
    EXPECT_EQ(client->countOf("Get"), 0U);
    EXPECT_EQ(identities(cursor), std::vector<std::string>{"DASHSIM:Identity:0"});
    ASSERT_EQ(client->countOf("Get"), 1U);
    EXPECT_EQ(client->requests().back().properties, std::vector<std::string>{"InstanceID"});
}

TEST_F(AssociationsTest, WalksThatFailOrFindNothingAreTheEndCursor)
{
    {
        // A client of its own keeps these faults away from the shared one, whose requests are
        // counted below.
        auto local = testing::desktopClient();
        auto source = getAccount(CIM_Account::enumerate(local.get()));
        // An unreachable destination on both requests counts as nothing found, unlike the lost
        // connection in the next test, which throws.
        local->addFault("CIM_Identity", "Associators", FaultKind::destinationUnreachable);
        local->addFault("CIM_Identity", "AssociatorNames", FaultKind::destinationUnreachable);
        EXPECT_TRUE(getAssignedIdentities(local.get(), source, {}).isEnd());
    }

    // An association without instances: no path request follows.
    auto cursor = getRolePrivileges(client.get(), *account, {});
    EXPECT_TRUE(cursor.isEnd());
    // An instance request that succeeds with no rows is final; only a failed one leads to the path
    // request.
    EXPECT_EQ(client->countOf("AssociatorNames"), 0U);

    // A path request without paths.
    client->addFault("CIM_Privilege", "Associators");
    EXPECT_TRUE(getRolePrivileges(client.get(), *account, {}).isEnd());
    // The count was 0 before the fault, so this one request belongs to the second walk.
    EXPECT_EQ(client->countOf("AssociatorNames"), 1U);
}

TEST_F(AssociationsTest, AWalkThatNeitherRequestCouldReadReachesTheCaller)
{
    // A lost connection, an unreadable reply or an enumeration stopped on
    // both requests: an empty walk would pass for the truth.
    struct Row {
        const char* name;
        FaultKind instancesFault;
    };
    // The two rows differ only in how the instance request fails. Both reach the path request, and
    // its lost connection is what the caller gets to see.
    for (const Row& row : {Row{"the instance request faults", FaultKind::cimFault},
                           Row{"the instance request fails too", FaultKind::connectionLost}}) {
        SCOPED_TRACE(row.name);
        auto local = testing::desktopClient();
        auto source = getAccount(CIM_Account::enumerate(local.get()));
        local->addFault("CIM_Identity", "Associators", row.instancesFault);
        local->addFault("CIM_Identity", "AssociatorNames", FaultKind::connectionLost);
        EXPECT_THROW(getAssignedIdentities(local.get(), source, {}), EConnectionFailed);
    }
}

TEST_F(AssociationsTest, TypedWalkOutlivesTheSourceHandle)
{
    // Held on the heap so that the test can destroy the source while the cursor is still in use.
    auto system = std::make_unique<CIMHandle<CIM_ComputerSystem>>(
        CIM_ComputerSystem::fromObject(getComputerSystem(CIM_ComputerSystem::enumerate(client.get()))));
    // Forces the path route, where every account is fetched during the loop, after the source is
    // gone. A cursor that still needed the source handle would fail there.
    client->addFault("CIM_Account", "Associators");
    auto cursor = CIM_ComputerSystem::getAccounts(client.get(), *system);
    system.reset();
    std::vector<std::string> ids;
    for (; !cursor.isEnd(); cursor.next()) {
        ids.push_back(getAccount(cursor).readStringProperty("UserID").value_or("?"));
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"admin", "operator"}));
    // An empty handle as the source gives the end cursor, not an exception.
    EXPECT_TRUE(CIM_ComputerSystem::getAccounts(client.get(), CIMHandle<CIM_ComputerSystem>()).isEnd());
}

TEST_F(AssociationsTest, RowsNameTheirAssociationsAndRoles)
{
    auto system = CIM_ComputerSystem::fromObject(getComputerSystem(CIM_ComputerSystem::enumerate(client.get())));
    auto processors = CIM_ComputerSystem::getProcessors(client.get(), system);
    int count = 0;
    for (; !processors.isEnd(); processors.next()) {
        ++count;
    }
    EXPECT_EQ(count, 2);
    // The loop above ran the first cursor to its end, so a new walk is opened to get at a
    // processor.
    auto processor = CIM_LogicalDevice::fromObject(
        CIM_ComputerSystem::getProcessors(client.get(), system).get<CIM_LogicalDevice>());
    client->clearRequests();
    // The returned cursors are dropped unread: the request goes out when the walk is opened, which
    // is enough to check the class it names.
    getProcessorSensors(client.get(), processor);
    getProcessorFans(client.get(), processor);
    ASSERT_EQ(client->requests().size(), 2U);
    EXPECT_EQ(client->requests()[0].className, "CIM_Sensor");
    EXPECT_EQ(client->requests()[1].className, "CIM_Fan");
}

}  // namespace
}  // namespace pelk
