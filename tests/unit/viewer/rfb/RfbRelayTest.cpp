// The RFB client's relay road: stunnel (requiring the relay client
// certificate) stands for the relay server, a CONNECT proxy behind it carries
// the target's port 22 to Debian's sshd, which forwards to the RFB test
// server. A target in the relay's device list is reached through the relay's
// local port; an empty list or an unlisted target means a straight tunnel.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/vesk/DeviceListFile.h"
#include "redirection/KnownHosts.h"
#include "tests/unit/platform/RelayPeers.h"
#include "tests/unit/redirection/SshdPeer.h"
#include "tests/unit/viewer/rfb/RfbPeerProcess.h"
#include "tests/unit/viewer/rfb/RfbTestSupport.h"
#include "viewer/log/Logger.h"

namespace lumikon {
namespace {

using namespace lumikon::test;

// Checks over a real SSH chain whether a session goes through the relay or straight to the target,
// depending on the device list file. The suite starts sshd, the proxy and the relay once and
// shares them, together with one folder and one log, between the tests. Each session then adds its
// own RFB server and client. A session counts as working when the framebuffer equals a small
// computed picture, and the road it took is read from the log and from the proxy's list of
// requests.
constexpr int kRelaySourceWidth = 16;
constexpr int kRelaySourceHeight = 8;

// Every channel stays within a byte without masking: the largest values are 15 * 15 = 225, 7 * 31
// = 217 and 22 * 9 = 198. Pixel 2,3 is (30, 93, 45).
QRgb relaySourcePixel(int x, int y) { return qRgb(x * 15, y * 31, (x + y) * 9); }

bool showsRelaySource(const QImage& framebuffer) {
    // The size is compared first, so the loops read inside the image and a null image gives false.
    if (framebuffer.width() != kRelaySourceWidth || framebuffer.height() != kRelaySourceHeight) return false;
    for (int y = 0; y < kRelaySourceHeight; ++y)
        for (int x = 0; x < kRelaySourceWidth; ++x)
            if (framebuffer.pixel(x, y) != relaySourcePixel(x, y)) return false;
    return true;
}

class RfbRelayTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Returning here leaves sshd_ null, which is what SetUp looks at to skip each test.
        if (!platformtest::SshdPeer::available() || !platformtest::haveRelayPeers()) return;
        ensureRfbTestApplication();
        dir_ = platformtest::makeTempFolder("rfbrelay");
        CLogger::instance().open(dir_ / "viewer.log", 10 << 20);
        // The peers depend on each other in this order: the proxy needs sshd's port, and the relay
        // needs both the certificate files and the proxy's port.
        sshd_ = std::make_unique<platformtest::SshdPeer>(dir_);
        // Through the relay the tunnel checks the target's key under its own name.
        platformtest::writeText(dir_ / ".ssh" / "known_hosts",
                                platformtest::readText(dir_ / ".ssh" / "known_hosts") + "\n" +
                                    vantrel::knownHostName("localhost", 22) + " " +
                                    platformtest::readText(dir_ / "host.pub"));
        files_ = std::make_unique<platformtest::RelayFiles>(platformtest::makeRelayFiles(dir_));
        farSide_ = std::make_unique<platformtest::SshPortProxy>(sshd_->port());
        relay_ = std::make_unique<platformtest::RelayServer>(dir_, "relay", files_->server, files_->ca,
                                                             farSide_->port);
        // The same folder receives the device list from writeDeviceList, so the tests decide what
        // the client finds there.
        platform::vesk::setConfigFolderForTesting(dir_);
        std::string ppm = "P6\n" + std::to_string(kRelaySourceWidth) + " " + std::to_string(kRelaySourceHeight) +
                          "\n255\n";
        for (int y = 0; y < kRelaySourceHeight; ++y)
            for (int x = 0; x < kRelaySourceWidth; ++x) {
                const QRgb p = relaySourcePixel(x, y);
                // Appends three raw bytes per pixel in the order red, green, blue, which makes 16
                // * 8 * 3 = 384 bytes after the header.
                ppm += {static_cast<char>(qRed(p)), static_cast<char>(qGreen(p)), static_cast<char>(qBlue(p))};
            }
        platformtest::writeText(dir_ / "source.ppm", ppm);
    }
    static void TearDownTestSuite() {
        // Also runs when the suite was skipped; resetting the null pointers then does nothing. The
        // relay goes before the proxy it leads to, and the proxy before sshd.
        platform::vesk::setConfigFolderForTesting({});
        relay_.reset();
        farSide_.reset();
        sshd_.reset();
        files_.reset();
        CLogger::instance().close();
    }
    void SetUp() override {
        // A suite setup that returned early leaves relay_ null as well, so this check has to come
        // before the two below.
        if (!sshd_) GTEST_SKIP() << "OpenSSH, stunnel4, tinyproxy or openssl is not installed";
        ASSERT_TRUE(sshd_->ready()) << sshd_->log();
        ASSERT_TRUE(relay_->ready) << "the relay peers did not start; see " << dir_;
    }

    // One session: its own RFB test server, client and signal recorder.
    struct Session {
        // Starting the server with its port read means that the port is known when the forward is
        // filled in below. The constructor only prepares the session: nothing is configured until
        // the test calls configure, by which time the recorder is attached.
        Session(const std::string& host, std::uint16_t sshPort, const std::string& relayLocalPort) {
            server = std::make_unique<RfbPeerProcess>(
                std::vector<std::string>{RFBSERVER_PYTHON, RFBSERVER_SCRIPT, "--image",
                                         (dir_ / "source.ppm").string()},
                true);
            conf.host = host;
            conf.port = sshPort;
            conf.user = sshd_->userName();
            conf.privateKeyFile = sshd_->userKey().string();
            conf.forwardPort = static_cast<std::uint16_t>(server->port());
            client = std::make_unique<QRfbClient>(nullptr, relayLocalPort);
            seen = std::make_unique<ClientSignals>(*client);
        }
        // The tunnel thread is stopped while the client still exists, then the recorder goes
        // before the client it was built from. The RFB server is a member and is stopped after
        // this body, so it outlives the client.
        ~Session() {
            client->stopSSHThread();
            seen.reset();
            client.reset();
        }
        // Both are required: an initialization signal and a framebuffer that matches the picture
        // pixel for pixel.
        bool hasFrame() const { return !seen->inits.empty() && showsRelaySource(seen->framebuffer); }

        std::unique_ptr<RfbPeerProcess> server;
        vantrel::SSHConf conf;
        std::unique_ptr<QRfbClient> client;
        std::unique_ptr<ClientSignals> seen;
    };

    static VeskRelaySettings relaySettings() {
        VeskRelaySettings settings;
        settings.relayServer = "127.0.0.1";
        settings.relayPort = std::to_string(relay_->port);
        settings.relayCertFile = files_->client.certificate.string();
        settings.relayKeyFile = files_->client.key.string();
        settings.relayCAFile = files_->ca.certificate.string();
        return settings;
    }
    static void writeDeviceList(const std::string& text) {
        platformtest::writeText(dir_ / "veskDeviceList.json", text);
    }
    static std::string log() { return platformtest::readText(dir_ / "viewer.log"); }
    // The search resumes one character after each hit, so overlapping matches count too: \"aa\" is
    // found twice in \"aaa\".
    static std::size_t count(const std::string& text, const std::string& what) {
        std::size_t found = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++found;
        return found;
    }

    // Static because the suite setup fills these once, before any fixture object exists; log
    // entries and proxy requests therefore add up across tests.
    static inline std::filesystem::path dir_;
    static inline std::unique_ptr<platformtest::SshdPeer> sshd_;
    static inline std::unique_ptr<platformtest::RelayFiles> files_;
    static inline std::unique_ptr<platformtest::SshPortProxy> farSide_;
    static inline std::unique_ptr<platformtest::RelayServer> relay_;
};

TEST_F(RfbRelayTest, AListedTargetIsReachedThroughTheRelaysLocalPort) {
    // The entry differs from the session's host name in case only, so the test also shows that the
    // comparison ignores case.
    writeDeviceList(R"(["other-host", "LOCALHOST"])");
    const std::string localPort = std::to_string(platformtest::freeLoopbackPort());
    // The configured SSH port is not used: the relay leads to the target's port 22.
    Session session("localhost", platformtest::freeLoopbackPort(), localPort);
    session.client->configure(session.conf, relaySettings());

    // The log and sshd's own output are printed on failure, since the tunnel is built by several
    // processes.
    ASSERT_TRUE(waitFor([&] { return session.hasFrame(); }, 60000)) << log() << sshd_->log();
    const std::string text = log();
    EXPECT_EQ(count(text, R"(INFO:  VESK Device List: ["other-host", "LOCALHOST"])"), 1u) << text;
    EXPECT_EQ(count(text, "INFO:  Initializing VESK Client"), 1u) << text;
    EXPECT_EQ(count(text, "INFO:  vesk:  forward listener on 127.0.0.1:" + localPort + " $$"), 1u)
        << "the relay library's lines, without their line ends: " << text;
    const std::vector<std::string> asked = farSide_->asked();
    // Comparing the whole list shows that there was exactly one request and that it named port 22,
    // although the session was given another port.
    EXPECT_EQ(asked, std::vector<std::string>{"localhost:22"}) << "the endpoint rewritten to the target's SSH port";
    EXPECT_EQ(session.client->reconnectAttemptCount(), 0);
}

TEST_F(RfbRelayTest, WithoutTheTargetInTheListTheTunnelGoesStraight) {
    struct StraightCase {
        const char* name;
        const char* list;
        const char* line;
    };
    const StraightCase cases[] = {
        {"empty list", "", "INFO:  VESK Device List is empty"},
        {"target not listed", R"(["other-host", 7, "127.0.0.2"])", "INFO:  Target not registered with VESK"},
    };
    // The log and the proxy's list may already hold entries from another test, so the checks below
    // compare with these starting counts instead of with zero.
    const std::size_t askedBefore = farSide_->asked().size();
    const std::size_t relayClientsBefore = count(log(), "Initializing VESK Client");
    // One session at a time: the viewer's tunnels share one generation counter.
    for (const StraightCase& row : cases) {
        SCOPED_TRACE(row.name);
        writeDeviceList(row.list);
        const std::size_t linesBefore = count(log(), row.line);
        Session session("127.0.0.1", sshd_->port(), std::to_string(platformtest::freeLoopbackPort()));
        session.client->configure(session.conf, relaySettings());
        // Read straight after configure, without waiting, so the decision must be logged before
        // configure returns.
        EXPECT_EQ(count(log(), row.line), linesBefore + 1) << log();
        EXPECT_TRUE(waitFor([&] { return session.hasFrame(); }, 60000)) << log() << sshd_->log();
    }
    EXPECT_EQ(count(log(), "Initializing VESK Client"), relayClientsBefore) << "no relay client started";
    EXPECT_EQ(farSide_->asked().size(), askedBefore) << "nothing went through the relay";
}

}  // namespace
}  // namespace lumikon
