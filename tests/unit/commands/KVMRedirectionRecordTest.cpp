// The kvmredirection records: what an access point's record writes and
// prints for values it has and lacks, and the start details.
#include "commands/redirection/KVMRedirectionRecord.h"

#include "PrintedRecord.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

// Builds the records from plain data and compares what they write as JSON with what they print.
// The first test leaves most values unset, to show how each output treats a gap; the second fills
// in lists and the protocol's other text, then checks the details written for a start. The printed
// form is taken both quiet and verbose, because the two differ in the missing values.
TEST(KVMRedirectionRecord, ValuesTheRecordLacksAreNotAvailable)
{
    pelk::KVMRedirectionInfo info;
    info.Name = "KVMRedirection0";
    info.KVMProtocol = 1;
    info.KVMProtocolText = "Other";
    info.MaxCurrentEnabledSAPs = 65535;
    // The instance number is passed on as it is, even when negative: -2 appears both in the JSON
    // and in the printed heading.
    const KVMRedirection_Dispatcher record = makeKVMRedirectionDispatcher(info, -2, {});
    Json::Value out;
    record.toJson(out);
    EXPECT_EQ(out["KVMProtocol"].asString(), "Other") << "no other protocol to take instead";
    EXPECT_EQ(out["MaxCurrentEnabledSAPs"].asString(), "65535");
    EXPECT_EQ(out["RedirectionServiceType"].asString(), "N/A");
    EXPECT_EQ(out["SupportedKVMModes"].asString(), "N/A");
    EXPECT_EQ(out["ElementName"].asString(), "N/A");
    EXPECT_EQ(out["InstanceNumber"].asInt(), -2);
    EXPECT_EQ(out["@odata.id"].asString(), "/DASH/v1/KVMRedirectionCollection/KVMRedirection");

    // The whole text is compared, so a line for any value the record lacks would fail here. The
    // verbose form below prints those lines with N/A.
    const std::string quiet = printed(record, false);
    EXPECT_EQ(quiet, "\nKVM Redirection Instance -2\n"
                     "Name                        : KVMRedirection0\n"
                     "Max Current Enabled SAPs    : 65535\n"
                     "KVM Protocol                : Other\n");
    const std::string all = printed(record, true);
    EXPECT_NE(all.find("Redirection Service Type    : N/A\n"), std::string::npos) << all;
    EXPECT_NE(all.find("Supported KVM Modes         : N/A\n"), std::string::npos) << all;
}

TEST(KVMRedirectionRecord, ServiceTypesAndModesAreListed)
{
    pelk::KVMRedirectionInfo info;
    info.KVMProtocolText = "Other";
    info.OtherKVMProtocol = "VNC-RFB-AMF";
    info.RedirectionServiceTypeTexts = std::vector<std::string>{"KVM", "Vendor Specified"};
    info.SharingModeText = "Exclusive";
    const KVMRedirection_Dispatcher record = makeKVMRedirectionDispatcher(info, 0, {"BootToBios", "WinREKVM"});
    Json::Value out;
    record.toJson(out);
    // The protocol's other text takes the place of "Other" when there is one.
    EXPECT_EQ(out["KVMProtocol"].asString(), "VNC-RFB-AMF");
    EXPECT_EQ(out["RedirectionServiceType"][1].asString(), "Vendor Specified");
    EXPECT_EQ(out["SupportedKVMModes"][1].asString(), "WinREKVM");
    EXPECT_EQ(out["SharingMode"].asString(), "Exclusive");
    // A list is printed as one line per entry, with the label repeated.
    EXPECT_NE(printed(record, false).find("Redirection Service Type    : KVM\nRedirection Service Type    : Vendor "
                                          "Specified\n"),
              std::string::npos);

    Json::Value details;
    // Without a second argument the details report success.
    KVMStartDetails({"10.0.0.7", "22", "NorvexKVMConnect"}).toJson(details);
    EXPECT_EQ(details["isSuccessful"], Json::Value("true")) << "a string, not a JSON boolean";
    EXPECT_EQ(details["HostName"].asString(), "10.0.0.7");
    Json::Value failed;
    KVMStartDetails({"10.0.0.7", "22", "Lumikon"}, false).toJson(failed);
    EXPECT_EQ(failed["isSuccessful"], Json::Value("false")) << "a session that did not work";
    EXPECT_EQ(failed["ExecutableName"].asString(), "Lumikon");
}

}  // namespace
}  // namespace vantrel
