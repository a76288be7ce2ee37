// The registered-profile record: the "Other" organization replaced by its
// name, and the lists written as "N/A" or hidden when absent.
#include "commands/profiles/RegisteredProfileRecord.h"
#include "core/CommandContext.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

// Profile info is filled in by hand, converted by makeRegisteredProfileDispatcher and checked as a
// field, as JSON and as printed text. The first test edits one info object between conversions,
// each of which builds a new record from its current state. The second prints a single record
// twice, quiet and then verbose, and manages the command context itself rather than through
// printed().
TEST(RegisteredProfileRecordTest, OtherOrganizationShowsItsName)
{
    pelk::RegisteredProfileInfo info;
    info.RegisteredName = "Vendor Power";
    info.RegisteredOrganizationText = "Other";
    info.OtherRegisteredOrganization = "Norvex";
    Json::Value out;
    makeRegisteredProfileDispatcher(info, 3).toJson(out);
    EXPECT_EQ(out["RegisteredOrganization"], "Norvex");
    EXPECT_EQ(out["OtherRegisteredOrganization"], "Norvex");
    EXPECT_EQ(out["AdvertiseTypes"], "N/A");
    EXPECT_EQ(out["InstanceNumber"].asInt(), 3);

    // The match with "Other" is case-sensitive: "other" is kept although a replacement name is
    // still set.
    info.RegisteredOrganizationText = "other";
    EXPECT_EQ(makeRegisteredProfileDispatcher(info, 0).registeredOrganization, "other");
    info.RegisteredOrganizationText = "Other";
    // With no name to put in its place, "Other" itself remains as the organization.
    info.OtherRegisteredOrganization.reset();
    Json::Value plain;
    makeRegisteredProfileDispatcher(info, 0).toJson(plain);
    EXPECT_EQ(plain["RegisteredOrganization"], "Other");
    EXPECT_EQ(plain["OtherRegisteredOrganization"], "N/A");
}

TEST(RegisteredProfileRecordTest, AbsentListsPrintOnlyWhenVerbose)
{
    pelk::RegisteredProfileInfo info;
    info.RegisteredName = "CPU";
    info.ImplementedFeatures = std::vector<std::string>{"Feature A", "Feature B"};
    const RegisteredProfile_Dispatcher record = makeRegisteredProfileDispatcher(info, 0);
    // The context is one shared instance, so it is set up before printing and reset afterwards to
    // leave nothing for later tests.
    CommandContext::instance().initialize(CCmdOption(), {});
    ::testing::internal::CaptureStdout();
    record.print(false);
    CommandContext::instance().reset();
    // Both features are listed even without verbose, the second indented 30 columns to line up
    // under the first.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "\nRegistered Profile Instance 0\n"
              "Registered Name             : CPU\n"
              "Implemented Features        : Feature A,\n"
              "                              Feature B\n");
    ::testing::internal::CaptureStdout();
    // Only the argument changes from the first print, and it alone brings out the row for the
    // absent list.
    record.print(true);
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("Advertise Types             : N/A\n"), std::string::npos);
}

}  // namespace
}  // namespace vantrel
