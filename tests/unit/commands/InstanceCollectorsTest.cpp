// The collectors of the command tree: how a failing instance is reported in
// text and JSON output, the KVM access points and the raw instances.
#include "cim/core/classes/CIM_Account.h"
#include "commands/InstanceCollectors.h"
#include "core/CommandContext.h"
#include "tests/unit/cim/core/CimTestSupport.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using pelk::CIMEnumerationCursor;
using pelk::CIM_Account;

// Three accounts in names mode whose second one can no longer be read.
CIMEnumerationCursor secondFailing(pelk::testing::InMemoryClient& client)
{
    // The names are listed before the account is removed, so the cursor still holds three entries
    // and fails only when it fetches the one at index 1. Removing it first would give a list of
    // two without a failure. The cursor keeps a pointer to the client, which therefore has to
    // outlive it.
    auto result = client.enumerateInstanceNamesRaw(pelk::CCIMObjectPath("root/cimv2", "CIM_Account"));
    client.repository().remove(client.repository().find(pelk::testing::accountPath(client, 1)));
    return CIMEnumerationCursor(result, &client, {});
}

// The command context is one object for the whole process. It is reset before and after each test
// so that the JSON mode one test sets cannot change the output of another.
class CommandCollectorsTest : public ::testing::Test {
protected:
    void SetUp() override { CommandContext::instance().reset(); }
    void TearDown() override { CommandContext::instance().reset(); }
};

TEST_F(CommandCollectorsTest, TextOutputReportsFailuresOnStandardError)
{
    struct Row {
        const char* name;
        bool verbose;
        const char* expected;
    };
    // The number in the message counts from 0, so instance 1 is the second account. Verbose mode
    // adds the CIM error line after the same two lines.
    for (const Row& row : {Row{"quiet", false, "Error getting instance 1\nReason: wsa:DestinationUnreachable\n"},
                           Row{"verbose", true,
                               "Error getting instance 1\nReason: wsa:DestinationUnreachable\n"
                               "Error: CIM Error : wsa:DestinationUnreachable\n"}}) {
        SCOPED_TRACE(row.name);
        auto client = pelk::testing::accountsClient(3);
        CCmdOption options;
        options.verbose = row.verbose;
        ::testing::internal::CaptureStderr();
        ::testing::internal::CaptureStdout();
        auto handles = collectClassInstances<CIM_Account>(options, secondFailing(*client), pelk::kAllInstances);
        const std::string errors = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
        // The failing account is skipped and the collection goes on: the first and the third are
        // returned.
        EXPECT_EQ(handles.size(), 2U);
        EXPECT_EQ(errors, row.expected);
    }
}

TEST_F(CommandCollectorsTest, JsonOutputWritesOneResultRecordPerFailure)
{
    auto client = pelk::testing::accountsClient(3);
    CCmdOption options;
    options.jsonMode = true;
    // JSON mode is set in the options and in the context as well, so both agree while the
    // collector runs.
    CommandContext::instance().initialize(options, {});
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    auto handles = collectClassInstances<CIM_Account>(options, secondFailing(*client), pelk::kAllInstances);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(handles.size(), 2U);
    EXPECT_NE(out.find("\"ErrorCode\" : -1"), std::string::npos) << out;
    EXPECT_NE(out.find("\"ErrorMessage\" : \"Error getting instance 1\""), std::string::npos) << out;
    // The second search starts one character after the first hit; finding nothing there proves
    // that just one record was written.
    EXPECT_EQ(out.find("ErrorCode", out.find("ErrorCode") + 1), std::string::npos) << out;
}

TEST_F(CommandCollectorsTest, KVMAccessPointsAreCollectedWithEmptyMembers)
{
    auto client = pelk::testing::desktopClient();
    CCmdOption options;
    auto all = collectKVMRedirectionSAPs(options, pelk::CIM_KVMRedirectionSAP::enumerate(client.get()),
                                         pelk::kAllInstances);
    // Stops the test here on a wrong count, because the next line reads the first element.
    ASSERT_EQ(all.size(), 4U);
    EXPECT_TRUE(all[0].members().tcpEndpoint.empty());
    // Four access points have the indexes 0 to 3, so 4 is the first one past the end and gives an
    // empty list.
    EXPECT_TRUE(collectKVMRedirectionSAPs(options, pelk::CIM_KVMRedirectionSAP::enumerate(client.get()), 4).empty());
}

TEST_F(CommandCollectorsTest, RawInstancesShareTheNativeInstances)
{
    struct Row {
        const char* name;
        std::int32_t index;
        std::vector<std::string> ids;
    };
    // Of the negative indexes here only kAllInstances selects everything; -3 selects nothing, just
    // as 5 does with three accounts.
    const std::vector<Row> rows = {
        {"every instance", pelk::kAllInstances, {"user0", "user1", "user2"}},
        {"the second", 1, {"user1"}},
        {"past the end", 5, {}},
        {"another negative", -3, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto client = pelk::testing::accountsClient(3);
        CCmdOption options;
        // The holder keeps its own reference to the enumeration, and share() hands the collector
        // another, so the instances can still be compared after the call.
        pelk::CIMKeyHolder<pelk::CCIMInstance> mine(
            client->enumerateInstances(pelk::CCIMObjectPath("root/cimv2", "CIM_Account"), 0, {}));
        auto instances = collectRawInstances(options, mine.share(), row.index);
        std::vector<std::string> ids;
        for (const auto& instance : instances) {
            ids.push_back(instance.getProperty("UserID").data().toString());
        }
        EXPECT_EQ(ids, row.ids);
        ASSERT_NE(mine.key(), nullptr);  // the caller's reference is still held
        if (row.index == 1) {
            // Compares pointers, not contents: the collected instance is the same native object
            // the caller's enumeration stands on. It also shows that the collector moved the
            // shared enumeration to index 1 and stopped there.
            EXPECT_EQ(instances[0].native(), mine.key()->current()->native());
        }
    }
    CCmdOption options;
    // An iterator made without an enumeration gives an empty list.
    EXPECT_TRUE(collectRawInstances(options, pelk::CIMKeyIterator<pelk::CCIMInstance>{}, pelk::kAllInstances).empty());
}

}  // namespace
}  // namespace vantrel
