// "enumerate all" on systems with little in them: nothing at all, and only the
// maker's disk drives, which the listing has no section for but the document
// shows; and the section header's count.
#include "commands/EnumerateAll.h"

#include "core/CommandContext.h"
#include "tests/unit/cim/core/CimTestSupport.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <memory>
#include <string>
#include <utility>

namespace vantrel {
namespace {

using pelk::testing::FixtureRepository;
using pelk::testing::InMemoryClient;

// Builds small systems as JSON, loads them into an in-memory client and runs the listing and the
// document command on the same system to compare what each shows. run() sets up the context,
// captures the output and resets the context, so two runs in one test share nothing but the JSON.
// The frame needs parentheses: with braces, 80 would be taken as a character and the string would
// be two characters long.
const std::string kFrame(80, '=');

class EnumerateAllTest : public ::testing::Test {
protected:
    void TearDown() override { CommandContext::instance().reset(); }

    static std::string run(const Json::Value& root, int (*command)())
    {
        CommandContext& context = CommandContext::instance();
        context.initialize(CCmdOption{}, {"enumerate", "all"});
        context.connection = std::make_unique<InMemoryClient>(FixtureRepository::fromJson(root));
        ::testing::internal::CaptureStdout();
        // An ASSERT cannot stand here, since it returns without a value and this function returns
        // a string.
        EXPECT_EQ(command(), 0);
        const std::string out = ::testing::internal::GetCapturedStdout();
        context.reset();
        return out;
    }

    // The desktop's classes with only its disk drives as instances.
    static Json::Value diskDrivesOnly(std::size_t& count)
    {
        std::ifstream file(std::string(VANTREL_SOURCE_DIR) + "/tools/dashsim/fixtures/desktop.json");
        Json::Value root;
        file >> root;
        // A copy, not a reference, because the next step but one replaces the namespaces it comes
        // from.
        const Json::Value drives = root["namespaces"]["root/cimv2"]["Vorn_DiskDrive"];
        // Taken from the fixture, so the test still holds when drives are added to it.
        count = drives.size();
        // Replaces only the instances; whatever else the fixture holds at its top level stays.
        root["namespaces"] = Json::Value(Json::objectValue);
        root["namespaces"]["root/cimv2"]["Vorn_DiskDrive"] = drives;
        return root;
    }
};

TEST_F(EnumerateAllTest, AnEmptySystemListsNothingAndDocumentsEveryTargetAsNull)
{
    const Json::Value empty(Json::objectValue);
    EXPECT_EQ(run(empty, printEnumerateAll), "No resources found on the remote system\n");
    const Json::Value document = pelk::testing::parseJson(run(empty, enumerateAllTargets));
    // The document has the same 46 keys whether or not anything was found. A new target changes
    // this number here and in the next test.
    ASSERT_EQ(document.size(), 46U);
    for (const std::string& key : document.getMemberNames()) {
        EXPECT_TRUE(document[key].isNull()) << key;
    }
}

TEST_F(EnumerateAllTest, DiskDrivesAloneAreOnlyInTheDocument)
{
    std::size_t drives = 0;
    const Json::Value root = diskDrivesOnly(drives);
    // Without a single drive the expectations below would show nothing about drives.
    ASSERT_GT(drives, 0U);
    EXPECT_EQ(run(root, printEnumerateAll), "No resources found on the remote system\n");
    const Json::Value document = pelk::testing::parseJson(run(root, enumerateAllTargets));
    ASSERT_EQ(document.size(), 46U);
    EXPECT_EQ(document["diskinfo"]["Members"].size(), drives);
    EXPECT_EQ(document["diskinfo"]["@odata.id"].asString(), "/DASH/v1/DiskInfoCollection");
    for (const std::string& key : document.getMemberNames()) {
        // One comparison for both sides: "diskinfo" must not be null, and every other key must be.
        EXPECT_EQ(document[key].isNull(), key != "diskinfo") << key;
    }
}

TEST_F(EnumerateAllTest, SectionHeaderCountsOneInstanceOrMany)
{
    // The first pair spells out its type so that the element type of the list can be deduced; the
    // second can then be a bare {2, ...}.
    for (const auto& [count, text] : {std::pair<std::size_t, const char*>{1, "Fan (1 instance)"},
                                      {2, "Fan (2 instances)"}}) {
        ::testing::internal::CaptureStdout();
        printSectionHeader("Fan", count);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), kFrame + "\n" + text + "\n" + kFrame + "\n\n");
    }
}

}  // namespace
}  // namespace vantrel
