// The console's process-wide relay: start, re-target, close, start-up
// failures, and the relay's device list read by the console.
#include "core/CommandContext.h"
#include "core/relay/VeskRelay.h"
#include "platform/vesk/DeviceListFile.h"
#include "wsman/PelkError.h"

#include "RelayPeers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {
using namespace platformtest;
using namespace std::chrono_literals;

// Starts the console's relay with vantrel::startVESKThread against one stunnel and tinyproxy pair,
// which the whole suite shares. A record built by options() goes in and comes back with
// relayLocalPort and proxy filled; the tests then speak SOCKS5 to that local port to see which
// targets it serves. The relay under test belongs to the process, so it is closed after each test,
// or the next one would find it running. The RelayDeviceList tests need no peers: they feed JSON
// text to the list parser and compare the devices and the stderr text it gives.
class RelayStart : public testing::Test {
protected:
    // Leaves relay_ null when the tools are missing, which SetUp() takes as the sign to skip. The
    // order matters: the certificates are written into the folder, and the server is then started
    // with them.
    static void SetUpTestSuite() {
        if (!haveRelayPeers()) return;
        folder_ = makeTempFolder("relay-start");
        files_ = std::make_unique<RelayFiles>(makeRelayFiles(folder_));
        relay_ = std::make_unique<RelayServer>(folder_, "relay", files_->server, files_->ca);
    }
    // Without this reset the server object would live on until static destruction at process exit.
    static void TearDownTestSuite() { relay_.reset(); }
    // A skip or a failed assertion here keeps the test body from running, so the bodies may use
    // relay_ and files_ without a null check.
    void SetUp() override {
        if (!relay_) GTEST_SKIP() << "stunnel4, tinyproxy or openssl is not installed";
        ASSERT_TRUE(relay_->ready) << "the relay peers did not start; see " << folder_;
    }
    // GoogleTest runs this after a skipped or failed SetUp() too, so closing must also work when
    // no relay was started.
    void TearDown() override { vantrel::closeVESKObject(); }

    // Gives a record the relay accepts: a client certificate from the CA that stunnel checks
    // against, and that same CA to check the server with. Tests spoil a single field to get a
    // failure. It dereferences relay_ and files_, so it needs a SetUp() that passed.
    static vantrel::CCmdOption options(const std::string& host, std::uint16_t port) {
        vantrel::CCmdOption record;
        record.host = host;
        record.port = std::to_string(port);
        record.relayHost = "127.0.0.1";
        record.relayPort = std::to_string(relay_->port);
        record.relayCertFile = files_->client.certificate.string();
        record.relayKeyFile = files_->client.key.string();
        record.relayCaFile = files_->ca.certificate.string();
        return record;
    }
    // std::stoi throws on an empty text, so this is for records that a successful start has
    // filled.
    static std::uint16_t localPort(const vantrel::CCmdOption& record) {
        return static_cast<std::uint16_t>(std::stoi(record.relayLocalPort));
    }

    static inline std::filesystem::path folder_;
    static inline std::unique_ptr<RelayFiles> files_;
    static inline std::unique_ptr<RelayServer> relay_;
};

// The port is preset to 5000 to show that a start without a host leaves the record as it was,
// rather than clearing it.
TEST_F(RelayStart, WithoutAHostNothingStarts) {
    vantrel::CCmdOption record = options("", 664);
    record.relayLocalPort = "5000";
    vantrel::startVESKThread(record);
    EXPECT_EQ(record.relayLocalPort, "5000");
    EXPECT_EQ(record.proxy, "");
}

// Two echo servers stand for two devices. They differ in port and also in how the host is written,
// which lets the test tell a match on the started host and port from a match on the address alone.
TEST_F(RelayStart, StartsOnceRetargetsAndServesEveryStartedTarget) {
    EchoServer first;
    EchoServer second;
    vantrel::CCmdOption one = options("127.0.0.1", first.port);
    vantrel::startVESKThread(one);
    ASSERT_FALSE(one.relayLocalPort.empty());
    EXPECT_EQ(one.proxy, "socks5h://127.0.0.1:" + one.relayLocalPort);

    vantrel::CCmdOption two = options("LOCALHOST", second.port);
    // The two time limits belong together: a fresh start takes at least 1 s (checked after the
    // close below), so finishing within 900 ms shows that the running relay was used again.
    auto before = std::chrono::steady_clock::now();
    vantrel::startVESKThread(two);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 900ms) << "a running relay is not waited for again";
    EXPECT_EQ(two.relayLocalPort, one.relayLocalPort) << "the same relay, re-targeted";

    // A batch shares the relay: the first command's target stays reachable.
    Socket toFirst = connectLoopback(localPort(one));
    // Reply code 0 is success in SOCKS5; code 2, expected further down, means the connection is
    // not allowed by the ruleset.
    EXPECT_EQ(socksConnect(toFirst.fd, "127.0.0.1", first.port), 0);
    Socket toSecond = connectLoopback(localPort(two));
    EXPECT_EQ(socksConnect(toSecond.fd, "localhost", second.port), 0) << "host compared ignoring case";
    Socket elsewhere = connectLoopback(localPort(two));
    EXPECT_EQ(socksConnect(elsewhere.fd, "127.0.0.1", second.port), 2) << "not a started target";

    // One close is enough although startVESKThread ran twice. The old local port must then refuse
    // connections, which connectLoopback reports as fd -1.
    vantrel::closeVESKObject();
    EXPECT_LT(connectLoopback(localPort(one)).fd, 0) << "closed with the last reference";
    vantrel::CCmdOption again = options("127.0.0.1", first.port);
    before = std::chrono::steady_clock::now();
    vantrel::startVESKThread(again);
    EXPECT_GE(std::chrono::steady_clock::now() - before, 1s) << "a new relay after a close";
    Socket afresh = connectLoopback(localPort(again));
    EXPECT_EQ(socksConnect(afresh.fd, "127.0.0.1", first.port), 0);
}

// The server's certificate comes from files_->ca, but this record trusts rogueCa alone, so the TLS
// check fails although the address and port are right.
TEST_F(RelayStart, ARelayThatDoesNotComeUpFailsTheCommandAndIsDropped) {
    vantrel::CCmdOption untrusted = options("127.0.0.1", 664);
    untrusted.relayCaFile = files_->rogueCa.certificate.string();
    untrusted.proxy = "";
    // A try block rather than EXPECT_THROW, because the message is compared as well. An exception
    // of another type is not caught here and fails the test.
    try {
        vantrel::startVESKThread(untrusted);
        FAIL() << "a relay server that is not trusted must not give a port";
    } catch (const pelk::EConnectionFailed& error) {
        EXPECT_EQ(error.statusMessage(),
                  "Cannot connect to cloud relay at 127.0.0.1:" + untrusted.relayPort + ". Verify the address.");
    }
    // A failed start must not leave a proxy or port behind, since a caller would take them for a
    // working relay.
    EXPECT_EQ(untrusted.proxy, "");
    EXPECT_EQ(untrusted.relayLocalPort, "");

    // Nothing closes the relay between the two starts, so this one succeeds only if the failed
    // start cleaned up after itself. Port 664 needs no listener, because no connection to the
    // target is made.
    vantrel::CCmdOption good = options("127.0.0.1", 664);
    vantrel::startVESKThread(good);
    EXPECT_FALSE(good.relayLocalPort.empty()) << "the failed relay did not stay as the process's relay";
}

TEST(RelayDeviceList, ReadsOnlyWellFormedLists) {
    // The opening bracket and "a" take 4 bytes, the spaces 4194299 and the closing bracket 1,
    // together 4194304, which is exactly 4 MiB. JSON allows the spaces, so this is a valid list of
    // one device.
    std::string big = "[\"a\"" + std::string(4194304 - 5, ' ') + "]";
    ASSERT_EQ(big.size(), 4194304u);
    std::string many = "[";
    // Builds the names h0 to h10000, which makes 10001 entries, one over the limit.
    for (int i = 0; i < 10001; ++i) many += (i ? ",\"h" : "\"h") + std::to_string(i) + "\"";
    many += "]";
    // Cutting at the last comma drops h10000 and the closing bracket, which is put back; h0 to
    // h9999 remain, exactly 10000.
    std::string tenThousand = many.substr(0, many.rfind(',')) + "]";
    struct Case {
        const char* name;
        std::string text;
        std::size_t devices;
        const char* complaint;
    } cases[] = {
        {"empty", "", 0, ""},
        {"exactly 4 MiB", big, 1, ""},
        {"one byte more", big + " ", 0, "VESK: devlist too large (4194305 bytes), rejecting.\n"},
        {"object", "{\"a\":1}", 0, "VESK devlist schema error: expected JSON array.\n"},
        {"comment", "[\"a\"] // x", 0, "Invalid JSON from VESK: "},
        {"comment after an element", "[\"x\" /* c */ ]", 0, "Invalid JSON from VESK: "},
        {"line comment after an element", "[\"x\" // c\n]", 0, "Invalid JSON from VESK: "},
        {"comment between elements", "[\"x\", /* c */ \"y\"]", 0, "Invalid JSON from VESK: "},
        {"comment before the list", "/* c */ [\"x\"]", 0, "Invalid JSON from VESK: "},
        {"slashes inside names (dropped, not refused)", "[\"a//b\", \"c/*d*/\", \"e\\\"/*\"]", 0, ""},
        {"trailing comma", "[\"a\",]", 0, "Invalid JSON from VESK: "},
        {"single quotes", "['a']", 0, "Invalid JSON from VESK: "},
        {"nesting deeper than 64", std::string(65, '[') + std::string(65, ']'), 0, "Invalid JSON from VESK: "},
        {"10000 devices", tenThousand, 10000, ""},
        {"10001 devices", many, 0, "VESK devlist exceeds 10000 devices (got 10001), rejecting.\n"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        testing::internal::CaptureStderr();
        // With verbose 0 the dropped names are not reported, so the row with slashes expects no
        // devices and no complaint. Refusing a whole list is reported even at this level.
        auto devices = vantrel::parseVESKDeviceList(row.text, 0);
        std::string complaint = testing::internal::GetCapturedStderr();
        EXPECT_EQ(devices.size(), row.devices);
        // Compares only as many characters as the row gives, because the parser's own error text
        // follows "Invalid JSON from VESK: ".
        EXPECT_EQ(complaint.substr(0, std::string(row.complaint).size()), row.complaint);
        // An empty prefix would match any output, so rows without a complaint need this exact
        // check.
        if (std::string(row.complaint).empty()) {
            EXPECT_EQ(complaint, "");
        }
    }
}

// Of the five entries the number 7, the empty name and the name with a slash are dropped, which
// gives the count of 3. The rest of the list survives, unlike with a syntax error, which refuses
// all of it.
TEST(RelayDeviceList, KeepsHostNamesAndCountsTheRest) {
    const std::string text = R"(["host-1", 7, "", "bad/name", "[fe80::1]"])";
    for (int verbose : {0, 1}) {
        SCOPED_TRACE(verbose);
        testing::internal::CaptureStderr();
        auto devices = vantrel::parseVESKDeviceList(text, verbose);
        std::string complaint = testing::internal::GetCapturedStderr();
        // Must stop the test on a wrong size, because the lines below index the list.
        ASSERT_EQ(devices.size(), 2u);
        EXPECT_EQ(devices[0].host.str(), "host-1");
        EXPECT_EQ(devices[0].port.str(), "664");
        EXPECT_EQ(devices[1].host.str(), "[fe80::1]");
        EXPECT_EQ(complaint, verbose ? "VESK devlist: dropped 3 entries that failed schema validation.\n" : "");
    }
}

// The first row matches NODE-1 in the file against node-1, so case is ignored. The last row has a
// listed host but no relay host, and that alone makes the answer false.
TEST(RelayDeviceList, TellsWhetherTheCommandsHostIsARelayDevice) {
    std::filesystem::path folder = makeTempFolder("relay-devices");
    platform::vesk::setConfigFolderForTesting(folder);
    writeText(folder / "veskDeviceList.json", R"(["NODE-1", "node-2"])");
    struct Case {
        const char* host;
        const char* relayHost;
        bool cloud;
    } cases[] = {{"node-1", "relay", true}, {"node-3", "relay", false}, {"node-1", "", false}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.host);
        vantrel::CCmdOption record;
        record.host = row.host;
        record.relayHost = row.relayHost;
        // isCloudDevice() takes no arguments and reads the command from this process-wide context,
        // so the record must be set before the call and reset before the next row.
        vantrel::CommandContext::instance().initialize(record, {});
        EXPECT_EQ(vantrel::isCloudDevice(), row.cloud);
        vantrel::CommandContext::instance().reset();
    }
    // The folder setting outlives the test; without this line later tests in the process would
    // still be pointed at this list.
    platform::vesk::setConfigFolderForTesting({});
}

}  // namespace
