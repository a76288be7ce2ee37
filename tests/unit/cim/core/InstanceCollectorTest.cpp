// The collector walk: every instance or the one at a position, with a report
// for each instance whose read fails.
#include "cim/core/classes/CIM_Account.h"
#include "cim/core/InstanceCollector.h"
#include "cim/core/KVMRedirectionHandle.h"
#include "CimTestSupport.h"

#include <gtest/gtest.h>

namespace pelk {
namespace {

// Checks collectInstances, which walks a cursor and returns handles to the objects it reads, or
// just the one at a given position. A read that fails with ECIMError is passed to the report with
// its position, and the walk carries on; RecordingReport keeps those positions for comparison. The
// main table uses a names-mode cursor, where each read is a Get, so the request count shows which
// positions were really read. The last test covers the handle made by takeKVMRedirectionSAP.
struct RecordingReport : IInstanceFailureReport {
    void instanceFailed(std::int32_t position, const ECIMError&) override { positions.push_back(position); }
    std::vector<std::int32_t> positions;
};

// A names-mode cursor over three accounts whose second one is gone, so
// reading it fails with a CIM error.
CIMEnumerationCursor threeAccountsSecondFailing(testing::InMemoryClient& client)
{
    // The names must be listed before the removal. The result then still holds the path of the
    // second account, and reading it fails; in the other order there would be two names and no
    // failure.
    auto result = client.enumerateInstanceNamesRaw(CCIMObjectPath("root/cimv2", "CIM_Account"));
    auto& repository = client.repository();
    repository.remove(repository.find(testing::accountPath(client, 1)));
    client.clearRequests();
    return CIMEnumerationCursor(result, &client, {});
}

std::vector<std::string> userIds(const std::vector<CIMHandle<CIM_Account>>& handles)
{
    std::vector<std::string> ids;
    for (const auto& handle : handles) {
        // The "?" keeps one entry per handle, so a missing UserID shows as a wrong value and not
        // as a shorter list.
        ids.push_back(handle->readStringProperty("UserID").value_or("?"));
    }
    return ids;
}

TEST(InstanceCollectorTest, IndexSelectsInstancesAndFailuresAreReported)
{
    struct Row {
        const char* name;
        std::int32_t index;
        std::vector<std::string> ids;
        std::vector<std::int32_t> reported;
        std::size_t gets;
    };
    // With kAllInstances all three positions are read, 1 is reported, and 0 and 2 are kept. A
    // single index costs one Get even for position 2, so the positions before it are passed over
    // unread. Index 5 runs off the end and -3 is not kAllInstances, so both give nothing, with no
    // request and no report.
    const std::vector<Row> rows = {
        {"every instance", kAllInstances, {"user0", "user2"}, {1}, 3},
        {"the failing one", 1, {}, {1}, 1},
        {"the first", 0, {"user0"}, {}, 1},
        {"the last", 2, {"user2"}, {}, 1},
        {"past the end", 5, {}, {}, 0},
        {"another negative", -3, {}, {}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto client = testing::accountsClient(3);
        RecordingReport report;
        auto handles = collectInstances<CIM_Account>(threeAccountsSecondFailing(*client), row.index, report);
        EXPECT_EQ(userIds(handles), row.ids);
        EXPECT_EQ(report.positions, row.reported);
        // Counted after userIds has read the properties, so the totals also show that reading from
        // a collected handle sends no further Get.
        EXPECT_EQ(client->countOf("Get"), row.gets);
    }
}

TEST(InstanceCollectorTest, EmptyEnumerationGivesNothing)
{
    auto client = testing::accountsClient(0);
    RecordingReport report;
    EXPECT_TRUE(collectInstances<CIM_Account>(CIM_Account::enumerate(client.get()), kAllInstances, report).empty());
    // Position 0 does not exist in the end cursor. That counts as nothing found, not as a failed
    // read, so the report stays empty.
    EXPECT_TRUE(collectInstances<CIM_Account>(CIMEnumerationCursor::end(), 0, report).empty());
    EXPECT_TRUE(report.positions.empty());
}

TEST(InstanceCollectorTest, ElementsAreCopiesOfTheCursorsObjects)
{
    auto client = testing::accountsClient(2);
    RecordingReport report;
    auto cursor = CIM_Account::enumerateInstances(client.get(), {"UserID"}, emptyObjectPath());
    auto handles = collectInstances<CIM_Account>(cursor, kAllInstances, report);
    // The checks below index into the list, so a wrong size must end the test here.
    ASSERT_EQ(handles.size(), 2U);
    EXPECT_EQ(handles[0]->getClient(), client.get());
    EXPECT_EQ(handles[0]->propertyList(), std::vector<std::string>{"UserID"});
    EXPECT_FALSE(cursor.isEnd());  // the caller's cursor keeps its own end flag
}

TEST(InstanceCollectorTest, KVMHandleHoldsOnlyItsAccessPoint)
{
    auto client = testing::desktopClient();
    KVMRedirectionHandle handle = takeKVMRedirectionSAP(CIM_KVMRedirectionSAP::enumerate(client.get()));
    ASSERT_FALSE(handle.empty());
    EXPECT_TRUE(handle.members().tcpEndpoint.empty());
    EXPECT_TRUE(handle.members().credential.empty());
    EXPECT_TRUE(handle.members().protocolEndpoint.empty());
    KVMRedirectionHandle copy(handle);
    // A copied handle gets an access point object of its own, so the two pointers must differ.
    EXPECT_NE(copy.get(), handle.get());
}

}  // namespace
}  // namespace pelk
