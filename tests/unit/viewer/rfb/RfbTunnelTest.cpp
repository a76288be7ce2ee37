// The RFB client over its own SSH tunnel: Debian's sshd forwards to the RFB
// test server. A frame arrives equal to the source; a killed SSH session is
// replaced by a new tunnel that gets a frame again; writes meant for an older
// tunnel are dropped; the stop ends the SSH thread at any point.
#include <gtest/gtest.h>

#include <QFile>
#include <string>
#include <vector>

#include "tests/unit/redirection/SshdPeer.h"
#include "tests/unit/viewer/rfb/RfbPeerProcess.h"
#include "tests/unit/viewer/rfb/RfbTestSupport.h"
#include "viewer/log/Logger.h"
#include "viewer/tunnel/ViewerTunnel.h"

namespace lumikon {
namespace {

using namespace lumikon::test;

constexpr int kTunnelSourceWidth = 32;
constexpr int kTunnelSourceHeight = 16;

QRgb tunnelSourcePixel(int x, int y) { return qRgb((x * 7 + 5) & 0xFF, (y * 13 + 2) & 0xFF, (x ^ y) * 9 & 0xFF); }

void writeTunnelSourcePpm(const std::filesystem::path& path) {
    std::string bytes = "P6\n" + std::to_string(kTunnelSourceWidth) + " " + std::to_string(kTunnelSourceHeight) +
                        "\n255\n";
    for (int y = 0; y < kTunnelSourceHeight; ++y) {
        for (int x = 0; x < kTunnelSourceWidth; ++x) {
            const QRgb p = tunnelSourcePixel(x, y);
            bytes += {static_cast<char>(qRed(p)), static_cast<char>(qGreen(p)), static_cast<char>(qBlue(p))};
        }
    }
    platformtest::writeText(path, bytes);
}

bool showsTunnelSource(const QImage& framebuffer) {
    if (framebuffer.width() != kTunnelSourceWidth || framebuffer.height() != kTunnelSourceHeight) return false;
    for (int y = 0; y < kTunnelSourceHeight; ++y) {
        for (int x = 0; x < kTunnelSourceWidth; ++x) {
            if (framebuffer.pixel(x, y) != tunnelSourcePixel(x, y)) return false;
        }
    }
    return true;
}

class RfbTunnelTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!platformtest::SshdPeer::available()) GTEST_SKIP() << "OpenSSH is not installed";
        ensureRfbTestApplication();
        dir = platformtest::makeTempFolder("rfbtunnel");
        ASSERT_EQ(CLogger::instance().open(dir / "viewer.log", 10 << 20), 0);
        sshd = std::make_unique<platformtest::SshdPeer>(dir);
        ASSERT_TRUE(sshd->ready()) << sshd->log();
        writeTunnelSourcePpm(dir / "source.ppm");
        // A second connection for the tunnel that replaces a killed one.
        server = std::make_unique<RfbPeerProcess>(
            std::vector<std::string>{RFBSERVER_PYTHON, RFBSERVER_SCRIPT, "--image", (dir / "source.ppm").string(),
                                     "--connections", "2"},
            true);
        ASSERT_NE(server->port(), 0) << "the RFB test server did not start";
        conf.host = "127.0.0.1";
        conf.port = sshd->port();
        conf.user = sshd->userName();
        conf.privateKeyFile = sshd->userKey().string();
        conf.forwardPort = static_cast<std::uint16_t>(server->port());
        client = std::make_unique<QRfbClient>();
        seen = std::make_unique<ClientSignals>(*client);
    }
    void TearDown() override {
        if (client) client->stopSSHThread();
        seen.reset();
        client.reset();
        CLogger::instance().close();
    }

    std::string log() const { return platformtest::readText(dir / "viewer.log"); }
    bool logHas(const std::string& text) const { return log().find(text) != std::string::npos; }
    // The `count`th Initialization and a full frame after it.
    bool frameAfterInitialization(std::size_t count) {
        return waitFor([&] { return seen->inits.size() >= count && showsTunnelSource(seen->framebuffer); }, 60000);
    }

    std::filesystem::path dir;
    std::unique_ptr<platformtest::SshdPeer> sshd;
    std::unique_ptr<RfbPeerProcess> server;
    vantrel::SSHConf conf;
    std::unique_ptr<QRfbClient> client;
    std::unique_ptr<ClientSignals> seen;
};

TEST_F(RfbTunnelTest, AFrameComesThroughTheTunnelAndAgainAfterTheSessionIsKilled) {
    client->configure(conf);
    ASSERT_TRUE(frameAfterInitialization(1)) << log() << sshd->log();
    EXPECT_EQ(seen->inits.front().width, kTunnelSourceWidth);
    EXPECT_TRUE(logHas("SSH backend: libssh2 (public key)"));
    EXPECT_FALSE(logHas("Authentication by private key Success!")) << "traceMode 0 writes no success line";

    seen->framebuffer = QImage();
    ASSERT_GT(sshd->killSessions(), 0);
    ASSERT_TRUE(frameAfterInitialization(2)) << log();
    EXPECT_EQ(client->reconnectAttemptCount(), 1);
    EXPECT_TRUE(logHas("SSH connection retry attempt: 1"));

    // A newer tunnel exists: what the client writes to its own is dropped.
    const auto newer = makeViewerTunnel(&conf);
    client->writeToServer(QByteArray("\x04\x01\x00\x00\x00\x00\x00\x61", 8));
    EXPECT_TRUE(waitFor([&] { return logHas("write: stale generation, discarding"); })) << log();

    client->stopSSHThread();
    EXPECT_TRUE(logHas("ssh read: socket closed (shutdown)")) << log();
    // The stopped tunnel's end starts nothing.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    EXPECT_EQ(client->reconnectAttemptCount(), 1);
}

TEST_F(RfbTunnelTest, AStopBeforeTheTunnelStartsEndsTheThreadWithoutATunnel) {
    client->configure(conf);
    client->stopSSHThread();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    EXPECT_FALSE(logHas("SSH backend:"));
    EXPECT_EQ(client->reconnectAttemptCount(), 0);
    EXPECT_TRUE(seen->inits.empty());
}

// Certificate mode has no SSH backend here: the attempt ends, and its lines
// name no backend that is not built.
TEST_F(RfbTunnelTest, CertificateModeEndsTheAttemptNamingNoMissingBackend) {
    conf.authMode = 1;
    int ended = 0;
    QObject::connect(client.get(), &QRfbClient::tunnelEnded, [&] { ++ended; });
    client->configure(conf);
    ASSERT_TRUE(waitFor([&] { return ended > 0; })) << log();
    EXPECT_TRUE(logHas("certificate authentication is not available in this build")) << log();
    EXPECT_FALSE(logHas("wolfSSH")) << log();
}

// A host key the tunnel cannot verify will not verify on the next attempt
// either: the client ends there, with the tunnel's reason, and tries no more.
TEST_F(RfbTunnelTest, AnUnknownHostKeyEndsTheConnectionWithoutRetrying) {
    platformtest::writeText(dir / ".ssh" / "known_hosts", "");
    int ended = 0;
    QObject::connect(client.get(), &QRfbClient::tunnelEnded, [&] { ++ended; });
    client->configure(conf);
    ASSERT_TRUE(waitFor([&] { return ended > 0; })) << log();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(client->reconnectAttemptCount(), 0);
    EXPECT_FALSE(logHas("SSH connection retry attempt")) << log();
    EXPECT_TRUE(client->hostKeyRefusal().startsWith(QStringLiteral("host key of 127.0.0.1:%1 is not known").arg(conf.port)))
        << client->hostKeyRefusal().toStdString();
}

}  // namespace
}  // namespace lumikon
