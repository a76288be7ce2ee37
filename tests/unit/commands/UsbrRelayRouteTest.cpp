// The relay route of a USB redirection session against the relay stand-in
// (stunnel verifying client certificates, in front of tinyproxy), with an echo
// server as the managed system's redirection port. The route is started many
// times over: each start must come up and carry the session, however its
// start-up check, listener and first connection fall in time.
#include "commands/redirection/UsbrRelayRoute.h"

#include "tests/unit/platform/LoopbackPeers.h"
#include "tests/unit/platform/RelayPeers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vantrel {
namespace {

using namespace platformtest;

constexpr int kStarts = 10;

class UsbrRelayRoute : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!haveRelayPeers()) {
            return;
        }
        folder_ = makeTempFolder("usbr-relay-route");
        files_ = std::make_unique<RelayFiles>(makeRelayFiles(folder_));
        relay_ = std::make_unique<RelayServer>(folder_, "relay", files_->server, files_->ca);
    }
    static void TearDownTestSuite() { relay_.reset(); }
    void SetUp() override
    {
        if (!relay_) {
            GTEST_SKIP() << "stunnel4, tinyproxy or openssl is not installed";
        }
        ASSERT_TRUE(relay_->ready) << "the relay peers did not start; see " << folder_;
    }

    static CCmdOption options()
    {
        CCmdOption record;
        record.host = "127.0.0.1";
        record.relayHost = "127.0.0.1";
        record.relayPort = std::to_string(relay_->port);
        record.relayCertFile = files_->client.certificate.string();
        record.relayKeyFile = files_->client.key.string();
        record.relayCaFile = files_->ca.certificate.string();
        return record;
    }

    static inline std::filesystem::path folder_;
    static inline std::unique_ptr<RelayFiles> files_;
    static inline std::unique_ptr<RelayServer> relay_;
};

TEST_F(UsbrRelayRoute, EveryStartComesUpAndCarriesTheSessionsTargetAndNothingElse)
{
    EchoServer device;
    const std::vector<std::uint8_t> bytes{'u', 's', 'b', 'r'};
    for (int start = 0; start < kStarts; ++start) {
        SCOPED_TRACE("start " + std::to_string(start + 1));
        std::uint16_t localPort = 0;
        std::shared_ptr<VESK::Client> route = startUsbrRelay(options(), device.port, localPort);
        ASSERT_TRUE(route);
        ASSERT_NE(localPort, 0);
        Socket session = connectLoopback(localPort);
        ASSERT_EQ(socksConnect(session.fd, "127.0.0.1", device.port), 0);
        ASSERT_TRUE(sendAll(session.fd, bytes));
        ASSERT_EQ(receiveExactly(session.fd, bytes.size()), bytes);
        if (start == 0) {
            // Only the host as given, at the session's port.
            Socket otherPort = connectLoopback(localPort);
            EXPECT_EQ(socksConnect(otherPort.fd, "127.0.0.1", static_cast<std::uint16_t>(device.port + 1)), 2);
            Socket otherName = connectLoopback(localPort);
            EXPECT_EQ(socksConnect(otherName.fd, "localhost", device.port), 2);
        }
    }
    EXPECT_EQ(device.accepted.load(), kStarts);
}

TEST_F(UsbrRelayRoute, ARelayThatCannotBeUsedGivesNoRouteAndNoPort)
{
    struct Case {
        const char* name;
        std::string relayPort;
        std::string caFile;
    } cases[] = {
        {"nothing listens", std::to_string(freeLoopbackPort()), files_->ca.certificate.string()},
        {"relay server not trusted", std::to_string(relay_->port), files_->rogueCa.certificate.string()},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        CCmdOption record = options();
        record.relayPort = row.relayPort;
        record.relayCaFile = row.caFile;
        std::uint16_t localPort = 1;
        EXPECT_FALSE(startUsbrRelay(record, 2022, localPort));
        EXPECT_EQ(localPort, 0);
    }
}

}  // namespace
}  // namespace vantrel
