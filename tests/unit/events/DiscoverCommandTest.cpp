// The discover command: its probe plan, its records, and its text and JSON
// results for a range served by simulators on the loopback range.
#include "events/DiscoverCommand.h"

#include "SimulatorNetwork.h"
#include "core/CommandContext.h"
#include "events/DiscoverRecords.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>
#include <json/reader.h>

#include <sstream>
#include <string>
#include <vector>

namespace vantrel {
namespace {

using test::sharedDiscoveryNetwork;

TEST(DiscoverCommandTest, ProbePlanFromPortsAndSchemes) {
    struct PlanCase {
        const char* name;
        std::vector<std::string> ports;
        std::vector<std::string> schemes;
        ProbePlan expected;
    };
    // With neither option the plan is 664 over https alone. A scheme without ports brings its own
    // port, 664 for https and 623 for http. A port without schemes brings its scheme, https for
    // 664 and http for 623 and 16992. With both, each scheme is paired with each port and the
    // scheme is the outer loop: two by two gives four probes, the https ones first.
    const PlanCase cases[] = {
        {"neither", {}, {}, {{"664", "https"}}},
        {"scheme http", {}, {"http"}, {{"623", "http"}}},
        {"schemes only", {}, {"https", "http"}, {{"664", "https"}, {"623", "http"}}},
        {"port 16992", {"16992"}, {}, {{"16992", "http"}}},
        {"ports only", {"664", "623"}, {}, {{"664", "https"}, {"623", "http"}}},
        {"both", {"664", "16992"}, {"https", "http"},
         {{"664", "https"}, {"16992", "https"}, {"664", "http"}, {"16992", "http"}}},
    };
    for (const PlanCase& row : cases) {
        SCOPED_TRACE(row.name);
        CCmdOption options;
        options.ports = row.ports;
        options.schemes = row.schemes;
        EXPECT_EQ(buildProbePlan(options), row.expected);
    }
}

TEST(DiscoverCommandTest, RecordsWriteOnlyWhatTheyHold) {
    Discover found;
    found.odataId = "/DASH/v1/DiscoveryCollection/Discover";
    found.hostName = "10.0.0.5";
    found.discovered = true;
    found.dashPort = 623;
    found.info.dashVersion = "1.2.0";
    found.info.securityProfiles = {"a", "b"};
    found.infoPresent = true;
    Json::Value out;
    found.toJson(out);
    Json::Value expected;
    std::istringstream(R"({"@odata.id": "/DASH/v1/DiscoveryCollection/Discover", "HostName": "10.0.0.5",
        "Discovered": true, "Cloud": false, "DashPort": 623,
        "Info": {"DASHVersion": "1.2.0", "SecurityProfile": ["a", "b"]}})") >> expected;
    // Cloud was never set and is still written, as false; the comparison of whole values also
    // fails on any extra member.
    EXPECT_EQ(out, expected);

    Discover missed;
    missed.hostName = "10.0.0.6";
    missed.dashPort = 623;
    Json::Value bare;
    missed.toJson(bare);
    // DashPort is absent although 623 was set, because this host was not discovered, and the empty
    // id and the info block are left out too. JsonCpp returns member names sorted, hence the order
    // expected here.
    EXPECT_EQ(bare.getMemberNames(), (std::vector<std::string>{"Cloud", "Discovered", "HostName"}));

    Json::Value object;
    object["SecurityProfile"].append("x");
    // The new strings go behind those already in the array and replace nothing: one plus two makes
    // three.
    EXPECT_TRUE(appendStringArray(object, "SecurityProfile", {"y", "z"}));
    EXPECT_EQ(object["SecurityProfile"].size(), 3u);
}

TEST(DiscoverCommandTest, InfoBlockLinesUpTheProfiles) {
    pelk::DiscoveredTarget target("node-1");
    ::testing::internal::CaptureStdout();
    // Only the host name is known here. The single values then print as a label with nothing
    // behind it, while an empty profile list prints N/A.
    printDiscoverInfo(target);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "\n\t\tDASH Version       : \n\t\tProduct Vendor     : \n\t\tProduct Version    : "
              "\n\t\tProtocol Version   : \n\t\tSecurity Profile(s): N/A\n");
    target.securityProfiles = {"first", "second"};
    ::testing::internal::CaptureStdout();
    printDiscoverInfo(target);
    const std::string text = ::testing::internal::GetCapturedStdout();
    // Only the first profile stands behind the label; each further one gets a line of its own,
    // indented with blanks to start in the same column.
    EXPECT_NE(text.find("Security Profile(s): first\n\t\t                     second\n"), std::string::npos);
}

// The command run as the routing runs it: options and words in the thread's
// context, output on the standard streams.
class DiscoverRunTest : public ::testing::Test {
protected:
    // Every test starts from the same valid range of 20 addresses and the port the simulators
    // listen on, and changes only what it needs. A failed ASSERT here keeps the test body from
    // running.
    void SetUp() override {
        platform::setClockForTesting(&clock_);
        ASSERT_NE(sharedDiscoveryNetwork().port(), 0) << "the simulators did not start";
        options_.startIp = "127.0.0.1";
        options_.endIp = "127.0.0.20";
        options_.startIpGiven = options_.endIpGiven = true;
        options_.ports = {sharedDiscoveryNetwork().portText()};
        options_.timeout = 2;
    }
    void TearDown() override {
        CommandContext::instance().reset();
        // The installed clock is a member of this fixture, so it must be withdrawn before the
        // fixture is destroyed, or later tests would read time through a dangling pointer.
        platform::setClockForTesting(nullptr);
    }

    // The context is filled anew for each call, so a test may edit options_ between two runs. The
    // captured texts are overwritten each time and have to be checked before the next run.
    int run(int (*command)(), const std::vector<std::string>& words) {
        CommandContext::instance().initialize(options_, words);
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        const int result = command();
        out_ = ::testing::internal::GetCapturedStdout();
        err_ = ::testing::internal::GetCapturedStderr();
        CommandContext::instance().reset();
        return result;
    }

    // Cuts off the progress lines in front of the heading. Without a heading the whole output is
    // returned, so that a failed comparison shows what was printed instead.
    std::string listing() const {
        const std::size_t start = out_.find("\nDASH system(s)");
        return start == std::string::npos ? out_ : out_.substr(start);
    }

    platform::ScaledClock clock_{1000};
    CCmdOption options_;
    std::string out_;
    std::string err_;
};

TEST_F(DiscoverRunTest, TextListsTheSystemsOfTheRange) {
    const std::string port = sharedDiscoveryNetwork().portText();
    ASSERT_EQ(run(discoverText, {"discover"}), 0);
    // Position 0 means the output starts with these lines, so the addresses are announced from the
    // start of the range upwards.
    EXPECT_EQ(out_.find("Checking 127.0.0.1 ...\nChecking 127.0.0.2 ...\n"), 0u);
    // Three of the 20 addresses answer, and they are numbered in address order.
    EXPECT_EQ(listing(), "\nDASH system(s) discovered:\n\t    1. 127.0.0.1:" + port + "\n\t    2. 127.0.0.7:" + port +
                             "\n\t    3. 127.0.0.13:" + port + "\n");

    options_.startIp = options_.endIp = "127.0.0.7";
    ASSERT_EQ(run(discoverText, {"discover", "info"}), 0);
    EXPECT_EQ(listing(), "\nDASH system(s) discovered:\n\t127.0.0.7:" + port +
                             "\n\t\tDASH Version       : 1.2.0\n\t\tProduct Vendor     : Norvex Systems"
                             "\n\t\tProduct Version    : DASH simulator 1.0"
                             "\n\t\tProtocol Version   : http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd"
                             "\n\t\tSecurity Profile(s): http://schemas.dmtf.org/wbem/wsman/1/wsman/secprofile/http/digest"
                             "\n\t\t                     http://schemas.dmtf.org/wbem/wsman/1/wsman/secprofile/https/digest\n");

    // Finding nothing is a result and not a failure: the command still returns 0, and the message
    // goes to standard output without a line end.
    options_.startIp = options_.endIp = "127.0.0.2";
    ASSERT_EQ(run(discoverText, {"discover"}), 0);
    EXPECT_EQ(out_, "Checking 127.0.0.2 ...\n\nNo system was identified as DASH capable.");
}

TEST_F(DiscoverRunTest, TheWaitForASilentAddressIsExplainedOnce) {
    const std::string wait = "; retrying for up to 60 s in case the system is asleep\n";
    const std::string port = sharedDiscoveryNetwork().portText();
    options_.startIp = options_.endIp = "127.0.0.2";
    ASSERT_EQ(run(discoverText, {"discover"}), 0);
    // The whole error text is compared, so a second notice for the same address would fail here.
    EXPECT_EQ(err_, "No answer from 127.0.0.2:" + port + wait);

    // Many silent addresses: one line for the range, naming one of them.
    options_.startIp = "127.0.0.1";
    options_.endIp = "127.0.0.6";
    ASSERT_EQ(run(discoverText, {"discover"}), 0);
    // The first address answers and the other five stay silent. Which of them is named is left
    // open, so only the start and the end of the line are compared.
    EXPECT_EQ(err_.rfind("No answer from 127.0.0.", 0), 0u) << err_;
    // The first line end is also the last character, so there is exactly one line. An empty text
    // would pass this check too, both sides being npos, but the check before it rules that out.
    EXPECT_EQ(err_.find('\n'), err_.size() - 1) << err_;
    EXPECT_EQ(err_.substr(err_.size() - wait.size()), wait);

    // The host form waits per host and port, as a connection does.
    options_.startIp = options_.endIp = "";
    // Both range flags have to be cleared along with the addresses, so that the run is given a
    // host and no range.
    options_.startIpGiven = options_.endIpGiven = false;
    options_.host = "127.0.0.3";
    options_.hostGiven = true;
    run(discoverText, {"discover"});
    EXPECT_EQ(err_.rfind("No answer from 127.0.0.3:" + port + wait, 0), 0u) << err_;
}

TEST_F(DiscoverRunTest, JsonGivesAMemberPerAddress) {
    options_.jsonMode = true;
    options_.endIp = "127.0.0.8";
    ASSERT_EQ(run(discoverJson, {"discover", "info"}), 0);
    Json::Value document;
    // Parsing throws if anything but JSON comes first, so progress lines on standard output would
    // fail the test here.
    std::istringstream(out_) >> document;
    EXPECT_EQ(document["@odata.id"], "/DASH/v1/DiscoveryCollection");
    EXPECT_EQ(document["Name"], "Discovery Collection");
    const Json::Value& members = document["Members"];
    ASSERT_EQ(members.size(), 8u);
    for (Json::ArrayIndex i = 0; i < members.size(); ++i) {
        const bool answering = i == 0 || i == 6;
        SCOPED_TRACE(members[i]["HostName"].asString());
        EXPECT_EQ(members[i]["HostName"], "127.0.0." + std::to_string(i + 1));
        EXPECT_EQ(members[i]["Discovered"].asBool(), answering);
        EXPECT_EQ(members[i].isMember("Info"), answering);
        if (!answering) continue;
        EXPECT_EQ(members[i]["DashPort"].asInt(), sharedDiscoveryNetwork().port());
        EXPECT_EQ(members[i]["Info"]["ProductVendor"], "Norvex Systems");
        EXPECT_EQ(members[i]["@odata.type"], "#Discover.v1_0_0.Discover");
    }
}

TEST_F(DiscoverRunTest, FailuresAreReportedAndFail) {
    struct FailureCase {
        const char* name;
        std::string start;
        std::vector<std::string> ports;
        const char* message;
    };
    const FailureCase cases[] = {
        {"bad start", "127.0.0.256", options_.ports, "Error: Invalid IP Address"},
        {"end below start", "127.0.0.21", options_.ports, "Error: End IP should be greater than Start IP Address"},
        {"bad port", "127.0.0.1", {"6a4"}, "Error: Invalid Port Number"},
    };
    for (const FailureCase& row : cases) {
        SCOPED_TRACE(row.name);
        options_.startIp = row.start;
        options_.ports = row.ports;
        // Has to be set back for each row, since the second half of the loop body leaves JSON mode
        // on.
        options_.jsonMode = false;
        EXPECT_EQ(run(discoverText, {"discover"}), -1);
        EXPECT_NE(err_.find(row.message), std::string::npos) << err_;
        options_.jsonMode = true;
        EXPECT_EQ(run(discoverJson, {"discover"}), -1);
        // In text mode the exact reason goes to standard error; in JSON mode a general failure
        // message is looked for on standard output, whatever the reason was.
        EXPECT_NE(out_.find("Error: Discovery Failed"), std::string::npos) << out_;
    }
    options_.jsonMode = false;
    EXPECT_EQ(run(discoverText, {"discover", "foo"}), -1);
}

}  // namespace
}  // namespace vantrel
