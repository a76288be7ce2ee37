// The software, installation service and capabilities records: absent values
// as "N/A" in JSON and only with verbose in text, and the fixed texts.
#include "commands/profiles/SoftwareInstallationRecords.h"
#include "commands/profiles/SoftwareRecord.h"

#include "PrintedRecord.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

// Sparse software, installation service and capabilities data is converted by the matching make
// functions and then read back as JSON and, for two of them, as text. Members left unset show how
// absence is rendered, and members that are set show that real values pass through. The same
// record serves both forms in turn, so toJson and print work from one conversion.
TEST(SoftwareRecordTest, AbsentCountsAndListsReadNA)
{
    pelk::SoftwareRecord software;
    software.InstanceID = "SW-1";
    software.IsEntityText = "False";
    software.MajorVersion = 3;
    software.ClassificationsTexts = std::vector<std::string>{"Firmware"};
    const Software_Dispatcher record = makeSoftwareDispatcher(software, 2);
    Json::Value out;
    record.toJson(out);
    EXPECT_EQ(out["@odata.id"], "/DASH/v1/SoftwareCollection/Software");
    EXPECT_EQ(out["Name"], "Software");
    EXPECT_EQ(out["IsEntity"], "False");
    EXPECT_EQ(out["ElementName"], "N/A");
    // A count that is present is written as a number; an absent one, like the build number below,
    // becomes the string "N/A".
    EXPECT_EQ(out["MajorVersion"].asUInt(), 3u);
    EXPECT_EQ(out["BuildNumber"], "N/A");
    EXPECT_EQ(out["SoftwareClassifications"][0], "Firmware");
    EXPECT_EQ(out["IdentityInfoType"], "N/A");
    EXPECT_EQ(out["InstanceNumber"].asInt(), 2);

    const std::string quiet = printed(record, false);
    // rfind with position 0 can match only at the start, which makes this a prefix test: the
    // heading comes first, directly followed by the instance ID.
    EXPECT_EQ(quiet.rfind("\nSoftware Instance 2\nInstance ID                 : SW-1\n", 0), 0u) << quiet;
    EXPECT_EQ(quiet.find("Build Number"), std::string::npos);
    const std::string verbose = printed(record, true);
    // The leading newline ties the label to the start of a line, so the text cannot match inside
    // another row.
    EXPECT_NE(verbose.find("\nBuild Number                : N/A\n"), std::string::npos) << verbose;
    EXPECT_NE(verbose.find("\nIdentityInfo Type           : N/A\n"), std::string::npos) << verbose;
}

TEST(SoftwareRecordTest, InstallationServiceAndCapabilities)
{
    pelk::SoftwareInstallationServiceInfo service;
    service.Name = "Installer";
    service.ElementName = "Software update";
    Json::Value serviceJson;
    makeSoftwareInstallationDispatcher(service, 0).toJson(serviceJson);
    // "Name" holds the fixed resource name, not the service's own name "Installer" set above.
    EXPECT_EQ(serviceJson["Name"], "SoftwareInstallationService");
    EXPECT_EQ(serviceJson["SystemNameCreationName"], "N/A");
    EXPECT_EQ(serviceJson["@odata.type"], "#SoftwareInstallation.v1_0_0.SoftwareInstallation");

    pelk::SoftwareInstallationServiceCapabilitiesInfo capabilities;
    // A value of false is a known answer and is shown as "No"; it is not treated like an absent
    // value.
    capabilities.CanAddToCollection = false;
    capabilities.SupportedInstallOptionsTexts = std::vector<std::string>{"Install"};
    const auto record = makeSoftwareInstallationServiceCapabilitiesDispatcher(capabilities, 0);
    Json::Value out;
    record.toJson(out);
    EXPECT_EQ(out["CanAddToCollection"], "No");
    EXPECT_EQ(out["SupportedInstallOptions"][0], "Install");
    EXPECT_EQ(out["SupportedURISchemes"], "N/A");
    // The missing URI schemes read "N/A" in JSON but have no row at all in the quiet text.
    EXPECT_EQ(printed(record, false),
              "\nSoftware Installation Service Capabilities Instance 0\n"
              "CanAddToCollection               : No\n"
              "Supported Install Options        : Install\n");
}

}  // namespace
}  // namespace vantrel
