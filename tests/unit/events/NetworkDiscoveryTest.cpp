// The scan against simulators on the loopback range, with the 30 s wake-up
// waits shortened by the test clock.
#include "events/NetworkDiscovery.h"

#include "GatedClock.h"
#include "PeerProcess.h"
#include "ScriptedServer.h"
#include "SilentHosts.h"
#include "SimulatorNetwork.h"
#include "platform/Clock.h"
#include "wsman/PelkError.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {
namespace {

using test::sharedDiscoveryNetwork;

// Compared as a whole vector, so the order counts too: the digest profile over http comes before
// the one over https.
const std::vector<std::string> kSimulatorProfiles = {
    "http://schemas.dmtf.org/wbem/wsman/1/wsman/secprofile/http/digest",
    "http://schemas.dmtf.org/wbem/wsman/1/wsman/secprofile/https/digest"};

// Each test starts with the test clock installed, a plan of one pair that points at the shared
// simulators, and progress output left on, since jsonMode is not set here. The simulators are
// shared between tests, the clock and settings are not.
class NetworkDiscoveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock goes in before the assertion. A failed ASSERT in SetUp skips the test body but
        // still runs TearDown, so the clock is taken out again either way.
        platform::setClockForTesting(&clock_);
        ASSERT_NE(sharedDiscoveryNetwork().port(), 0) << "the simulators did not start";
        settings_.timeout = 2;
        plan_ = {{sharedDiscoveryNetwork().portText(), "http"}};
    }
    // The installed pointer refers to a member of the fixture, so it has to be cleared before the
    // fixture is destroyed.
    void TearDown() override { platform::setClockForTesting(nullptr); }

    // Keeps order and duplicates, so comparing the result with a list also fails when a host is
    // reported twice or out of turn.
    std::vector<std::string> hostsOf(const std::vector<pelk::DiscoveredTarget>& targets) {
        std::vector<std::string> hosts;
        for (const auto& target : targets) hosts.push_back(target.host.str());
        return hosts;
    }

    platform::ScaledClock clock_{1000};
    DiscoveryProbeSettings settings_;
    ProbePlan plan_;
};

TEST_F(NetworkDiscoveryTest, RangeListsExactlyTheAnsweringSystemsInOrder) {
    ::testing::internal::CaptureStdout();
    const RangeScan scan = discoverRange("127.0.0.1", "127.0.0.20", plan_, settings_);
    const std::string progress = ::testing::internal::GetCapturedStdout();

    EXPECT_EQ(hostsOf(scan.targets), (std::vector<std::string>{"127.0.0.1", "127.0.0.7", "127.0.0.13"}));
    for (const pelk::DiscoveredTarget& target : scan.targets) {
        EXPECT_EQ(target.port.str(), sharedDiscoveryNetwork().portText());
        EXPECT_EQ(target.getProtocolVersion(), "http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd");
        EXPECT_EQ(target.getProductVendor(), "Norvex Systems");
        EXPECT_EQ(target.getProductVersion(), "DASH simulator 1.0");
        EXPECT_EQ(target.getDASHVersion(), "1.2.0");
        EXPECT_EQ(target.securityProfiles, kSimulatorProfiles);
    }
    std::string expected;
    // Fatal on purpose: the loop below indexes the addresses up to 19 and must not run on a
    // shorter list.
    ASSERT_EQ(scan.addresses.size(), 20u);
    for (int last = 1; last <= 20; ++last) {
        const std::string address = "127.0.0." + std::to_string(last);
        EXPECT_EQ(scan.addresses[last - 1], address);
        // The progress text has to name all 20 addresses in ascending order, the ones that do not
        // answer included.
        expected += "Checking " + address + " ...\n";
    }
    EXPECT_EQ(progress, expected);
}

TEST_F(NetworkDiscoveryTest, SingleAddressAndJsonModeWithoutProgress) {
    settings_.jsonMode = true;
    ::testing::internal::CaptureStdout();
    // An empty end address makes a range of one, and the address list then holds just the start.
    const RangeScan scan = discoverRange("127.0.0.7", "", plan_, settings_);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(hostsOf(scan.targets), std::vector<std::string>{"127.0.0.7"});
    EXPECT_EQ(scan.addresses, std::vector<std::string>{"127.0.0.7"});
}

TEST_F(NetworkDiscoveryTest, BadRangesThrowBeforeAnythingIsProbed) {
    struct RangeCase {
        const char* start;
        const char* end;
        int code;
    };
    // Code 8 stands for a start or end that is no complete dotted IPv4 address, with host names
    // refused as well; code 9 is for two valid addresses in the wrong order, such as .2 to .1.
    const RangeCase cases[] = {
        {"127.0.0.300", "", 8}, {"localhost", "", 8}, {"127.0.0.1", "127.0.0", 8}, {"127.0.0.2", "127.0.0.1", 9}};
    for (const RangeCase& row : cases) {
        SCOPED_TRACE(std::string(row.start) + " - " + row.end);
        ::testing::internal::CaptureStdout();
        try {
            discoverRange(row.start, row.end, plan_, settings_);
            ADD_FAILURE() << "no error";
        } catch (const pelk::EPELKError& error) {
            EXPECT_EQ(error.code(), row.code);
        }
        // Progress is on in this fixture, so empty output shows that the error came before the
        // first address was announced.
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    }
}

TEST_F(NetworkDiscoveryTest, BadPairsThrowWhenReached) {
    const ProbePair good = plan_.front();
    // No port can be probed there: never "nothing found".
    for (const char* port : {"66a", "0", "70000", ""}) {
        SCOPED_TRACE(port);
        try {
            discoverHost("127.0.0.7", {good, {port, ""}}, settings_);
            ADD_FAILURE() << "no error";
        } catch (const pelk::EPELKError& error) {
            EXPECT_EQ(error.code(), 11);
            EXPECT_STREQ(error.what(), "Invalid Port Number");
        }
    }
    try {
        // The port is valid here, so the scheme alone causes the error: schemes are matched in
        // lower case only.
        discoverHost("127.0.0.7", {{good.port, "HTTPS"}}, settings_);
        ADD_FAILURE() << "no error";
    } catch (const pelk::EPELKError& error) {
        EXPECT_EQ(error.code(), 12);
        EXPECT_STREQ(error.what(), "Invalid HTTP Protocol/scheme : HTTPS");
    }
}

TEST_F(NetworkDiscoveryTest, SchemesOfThePairs) {
    EXPECT_EQ(defaultDiscoveryPorts(), (ProbePlan{{"664", "https"}, {"623", "http"}}));
    // An empty scheme is worked out from the port: 664 gives https and 16992 gives http. A scheme
    // that is given wins, even http on 664.
    EXPECT_EQ(discoveryScheme({"664", ""}), "https");
    EXPECT_EQ(discoveryScheme({"16992", ""}), "http");
    EXPECT_EQ(discoveryScheme({"664", "http"}), "http");
}

// A host whose last pair fails with CIM status 1 keeps what its earlier
// pairs found; the failure is the answer only when nothing was found.
TEST_F(NetworkDiscoveryTest, LastPairFailureKeepsEarlierRecords) {
    // A second simulator on the same host address, so the two pairs tried below differ in their
    // port only.
    test::SimulatorNetwork faulty({"127.0.0.7"}, {"--fault-on", "*/Identify=dashsim:Asleep"});
    ASSERT_NE(faulty.port(), 0);
    const ProbePair failing{faulty.portText(), "http"};

    const auto found = discoverHost("127.0.0.7", {plan_.front(), failing}, settings_);
    EXPECT_EQ(hostsOf(found), std::vector<std::string>{"127.0.0.7"});
    try {
        // With the failing pair alone there is no earlier record to return, so the same failure
        // now reaches the caller as an exception.
        discoverHost("127.0.0.7", {failing}, settings_);
        ADD_FAILURE() << "no error";
    } catch (const pelk::ECIMError& error) {
        EXPECT_EQ(error.statusCode(), 1);
    }
}

// A wait for a sleeping host holds no worker: while the clock stands still,
// every address of a range twice as large as the tries run at once gets its
// first try; once time moves, each gets exactly three, and none is found.
TEST(SilentRangeTest, EveryAddressIsTriedBeforeAnyWaitEnds) {
    const std::uint32_t first = 0x7F000901;  // 127.0.9.1
    // Twice the parallel limit, because a scan whose workers sat out the waits would get through
    // only the first half while the clock stands still.
    const std::size_t count = 2 * kDiscoveryParallelProbes;
    test::SilentHosts hosts(first, count);
    ASSERT_NE(hosts.port(), 0) << "the loopback addresses could not be bound";
    test::GatedClock clock;
    test::GatedClockScope installed(clock);
    DiscoveryProbeSettings settings;
    settings.timeout = 0;
    settings.jsonMode = true;
    const ProbePlan plan = {{std::to_string(hosts.port()), "http"}};
    const std::string last = "127.0." + std::to_string(9 + count / 256) + "." + std::to_string(count % 256);

    // The scan blocks in the gated clock until open() is called, so it needs a thread of its own.
    // The explicit launch policy matters: a deferred call would not start before get(), and no
    // ping would arrive in the meantime.
    auto scan = std::async(std::launch::async, [&] { return discoverRange("127.0.9.1", last, plan, settings); });
    // The number is only stored here and checked after the scan has ended. A fatal assertion at
    // this point would leave the test with the clock closed, and the future, destroyed before the
    // clock scope, would wait forever for the sleeping scan.
    const std::size_t firstTries = hosts.waitForPings(count, std::chrono::seconds(30));
    clock.open();
    const RangeScan result = scan.get();

    EXPECT_EQ(firstTries, count);
    EXPECT_TRUE(result.targets.empty());
    ASSERT_EQ(result.addresses.size(), count);
    EXPECT_EQ(result.addresses.front(), "127.0.9.1");
    EXPECT_EQ(result.addresses.back(), last);
    hosts.waitForPings(3 * count, std::chrono::seconds(30));
    // Compared host by host, so a fourth try at one address cannot make up for a missing one at
    // another.
    EXPECT_EQ(hosts.pingsPerHost(), std::vector<std::size_t>(count, 3));
}

// The wake-up waits are for a host that takes no connection; one that takes
// it is awake, and whatever it answers is the answer.
TEST(ProbeSystemTest, WaitsOnlyForAHostThatTakesNoConnection) {
    using pelk::testing::ScriptedPeer;
    using pelk::testing::httpReply;
    struct Row {
        const char* name;
        pelk::testing::ScriptedServer::Script script;
        // The total time slept on the test clock. Three tries with a 30 s wait between them make
        // two waits, hence 60 s for the refused connection; 0 means that the first answer settled
        // it.
        std::chrono::seconds slept;
    };
    const Row rows[] = {
        {.name = "not well-formed XML",
         .script = [](ScriptedPeer& peer, int) {
             if (!peer.readHttpRequest().empty()) peer.write(httpReply(200, "<s:Envelope><s:Body>"));
         },
         .slept = std::chrono::seconds(0)},
        {.name = "not HTTP",
         .script = [](ScriptedPeer& peer, int) {
             if (!peer.readHttpRequest().empty()) peer.write("SSH-2.0-OpenSSH_9.2\r\n");
         },
         .slept = std::chrono::seconds(0)},
        {.name = "connection refused", .script = nullptr, .slept = std::chrono::seconds(60)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::optional<pelk::testing::ScriptedServer> server;
        if (row.script) server.emplace(row.script);
        // Without a script no server is started, and a free port with no listener makes the system
        // refuse the connection.
        const auto port = static_cast<std::uint16_t>(server ? server->port() : pelk::testing::freeLoopbackPort());
        // A new clock for each row, so that the slept total starts from zero.
        platform::FakeClock clock;
        platform::setClockForTesting(&clock);
        DiscoveryProbeSettings settings;
        settings.timeout = 2;
        pelk::IdentifyInfo info;
        pelk::CMPIStatus status;
        // The result is -8 in all three rows, so only the time slept tells them apart. The check
        // is not fatal, which lets the next line remove the clock before it goes out of scope.
        EXPECT_EQ(probeSystem("127.0.0.1", "http", port, settings, info, status), -8);
        platform::setClockForTesting(nullptr);
        EXPECT_EQ(clock.totalSlept(), row.slept);
    }
}

// A scan learns whether a host is there by connecting to it; the Identify
// then goes on that connection, so a host that answers sees one connection
// and one request, as it did from the Identify alone.
TEST(DiscoverRangeTest, AHostThatTakesTheConnectionSeesOneConnection) {
    // Atomic because the script counts on the server's side while this thread is busy in the scan.
    // It is declared before the server, and so outlives it.
    std::atomic<int> requests{0};
    pelk::testing::ScriptedServer server([&](pelk::testing::ScriptedPeer& peer, int) {
        // A connection that brings no request is left out of this count but still shows in
        // connections(), so a separate connection made just to look for the host would be noticed.
        if (peer.readHttpRequest().empty()) return;
        ++requests;
        peer.write(pelk::testing::httpReply(200, "<s:Envelope><s:Body>"));
    });
    DiscoveryProbeSettings settings;
    settings.timeout = 2;
    settings.jsonMode = true;
    const RangeScan scan = discoverRange("127.0.0.1", "", {{std::to_string(server.port()), "http"}}, settings);
    EXPECT_TRUE(scan.targets.empty());
    EXPECT_EQ(server.connections(), 1);
    EXPECT_EQ(requests.load(), 1);
}

TEST(DiscoveredTargetTest, IdentifyAnswerBecomesTheRecord) {
    pelk::IdentifyInfo info;
    info.productVendor = "Vendor";
    info.dashVersion = "1.2.0";
    // Fills every slot of the fixed-size profile list, giving p0 to p9, which is where the 10
    // expected below comes from.
    for (std::size_t i = 0; i < info.securityProfiles.size(); ++i) info.securityProfiles[i] = "p" + std::to_string(i);
    const pelk::DiscoveredTarget full = makeDiscoveredTarget("node-1", {"16992", ""}, info);
    EXPECT_EQ(full.port.str(), "16992");
    EXPECT_EQ(full.getProductVendor(), "Vendor");
    // The protocol version was not set in the answer, and a missing value reads as an empty string
    // in the record.
    EXPECT_EQ(full.getProtocolVersion(), "");
    EXPECT_EQ(full.securityProfiles.size(), 10u);

    // Slots 3 to 9 still hold values, yet only p0 and p1 are expected: the profiles are taken up
    // to the first empty slot, and those after the gap are dropped.
    info.securityProfiles[2].reset();
    EXPECT_EQ(makeDiscoveredTarget("node-1", {"664", ""}, info).securityProfiles,
              (std::vector<std::string>{"p0", "p1"}));
}

}  // namespace
}  // namespace vantrel
