// The client once against Debian's own RFB servers: TigerVNC's Xvnc and
// x11vnc under Xvfb. Each skips with the reason when its server cannot run.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <string>

#include "tests/unit/viewer/rfb/RfbPeerProcess.h"
#include "tests/unit/viewer/rfb/RfbTestSupport.h"
#include "viewer/rfb/CompressionType.h"

namespace lumikon {
namespace {

using namespace lumikon::test;

// Runs the client against two real servers on the local machine and skips when one is missing or
// does not come up. Free ports and display numbers are picked first, the server is started as a
// child process, and a session is opened only once its port accepts connections. The Xvnc test
// records the raw byte stream and decodes the first rectangle itself, while the x11vnc test waits
// for the client's own framebuffer to turn white.
bool peerProgramExists(const char* path) { return QFileInfo(QString::fromLatin1(path)).isExecutable(); }

// Port 0 lets the system choose. The probe stops listening when it goes out of scope, which frees
// the port for the server started next. The result is 0 when listening fails.
int peerFreePort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
    return probe.serverPort();
}

std::string peerFreeDisplay() {
    // The starting number depends on the process id, so test processes running side by side tend
    // to begin at different displays: pid 1234 starts at 90 + 34 = 124. A number counts as free
    // only when neither its socket nor its lock file exists.
    for (int n = 90 + static_cast<int>(getpid() % 100); n < 400; ++n) {
        if (!QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) &&
            !QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n))) {
            return ":" + std::to_string(n);
        }
    }
    return ":399";
}

// The wait ends on either of two events, an accepted connection or the death of the process, so a
// server that fails at once does not use up the whole timeout. The last running() check turns the
// second event into false.
bool peerPortAnswers(int port, RfbPeerProcess& process) {
    return waitFor([&] {
        if (!process.running()) return true;
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
        return probe.waitForConnected(200);
    }, 15000) && process.running();
}

// The client with a copy of every byte the server sent.
struct PeerSession {
    explicit PeerSession(int port) : seen(client) {
        transport = std::make_shared<TcpTransport>(client, port);
        client.setConnection(transport);
    }
    // The order of these members matters: the recorder is built from the client, so the client
    // must be constructed before it and destroyed after it.
    QRfbClient client;
    ClientSignals seen;
    std::shared_ptr<TcpTransport> transport;
};

class RfbPeerServersTest : public ::testing::Test {
protected:
    void SetUp() override { ensureRfbTestApplication(); }
    // The setting is global, so it is put back to keep one test's session from affecting the next.
    void TearDown() override { compressionType() = QStringLiteral("LZ0"); }
};

// Xvnc knows neither encoding the client offers and sends raw rectangles
// without the KVM server's data length, which the client's framing cannot
// read; the handshake and the client's raw decoder are checked against it.
TEST_F(RfbPeerServersTest, XvncHandshakeAndRawRectangle) {
    if (!peerProgramExists("/usr/bin/Xvnc")) GTEST_SKIP() << "Xvnc (tigervnc-standalone-server) is not installed";
    const int port = peerFreePort();
    RfbPeerProcess xvnc({"/usr/bin/Xvnc", peerFreeDisplay(), "-rfbport", std::to_string(port), "-SecurityTypes",
                         "None", "-geometry", "64x48", "-depth", "24", "-wr", "-nolisten", "tcp",
                         "-desktop", "lumikon-test", "-localhost"},
                        false);
    if (!peerPortAnswers(port, xvnc)) GTEST_SKIP() << "Xvnc did not start here";

    PeerSession session(port);
    QByteArray received;
    // Offset in the recorded stream at which the server's first message after the initialization
    // begins; -1 until the signal has come.
    qsizetype atInit = -1;
    QObject::connect(&session.client, &QRfbClient::Initialization,
                     [&](qint32, qint32, qint32, QString, QString, QString, QString, QString) { atInit = received.size(); });
    // Tap the bytes before the client reads them.
    ASSERT_TRUE(session.transport->waitConnected());
    session.transport->setTap(&received);
    // The 16 bytes are the 4-byte update header and the 12-byte rectangle header. With 64 * 48 * 4
    // = 12288 bytes of pixels, 12304 bytes must follow the initialization.
    ASSERT_TRUE(waitFor([&] { return atInit >= 0 && received.size() >= atInit + 16 + 64 * 48 * 4; }));

    ASSERT_EQ(session.seen.inits.size(), 1u);
    const InitializationSeen& init = session.seen.inits[0];
    EXPECT_EQ(init.width, 64);
    EXPECT_EQ(init.height, 48);
    EXPECT_EQ(init.bitsPerPixel, 32);
    EXPECT_EQ(init.protocol, QStringLiteral("RFB 003.008"));
    EXPECT_EQ(init.desktopName, QStringLiteral("lumikon-test"));

    // The first update: one raw rectangle of the whole screen, white.
    const QByteArray update = received.mid(atInit);
    ASSERT_EQ(static_cast<quint8>(update[0]), 0);
    // Reads a big-endian 16-bit field. The rectangle count is at offset 2, x, y, width and height
    // are at 4, 6, 8 and 10, the encoding is at 12 and the pixels start at 16.
    const auto u16 = [&](int at) { return (static_cast<quint8>(update[at]) << 8) | static_cast<quint8>(update[at + 1]); };
    ASSERT_GE(u16(2), 1);
    const QRect rect(u16(4), u16(6), u16(8), u16(10));
    ASSERT_EQ(update.mid(12, 4), QByteArray(4, '\0')) << "not a raw rectangle";
    RfbPixelFormat xrgb;
    xrgb.bitsPerPixel = 32;
    xrgb.depth = 24;
    xrgb.redMax = xrgb.greenMax = xrgb.blueMax = 255;
    xrgb.redShift = 16;
    xrgb.greenShift = 8;
    auto raw = QRfbEncodedRectangle::create(rect, 0, 32);
    raw->setPixelFormat(xrgb);
    raw->setFramebufferSize(64, 48);
    // Takes just the first rectangle's pixels; later rectangles of the same update stay out of the
    // decoder's input.
    raw->decode(update.mid(16, static_cast<qsizetype>(rect.width()) * rect.height() * 4));
    ASSERT_FALSE(raw->hasError());
    for (int y = 0; y < rect.height(); ++y) {
        for (int x = 0; x < rect.width(); ++x) ASSERT_EQ(raw->image().pixel(x, y), 0xFFFFFFFFu) << x << "," << y;
    }
}

// x11vnc (libvncserver) sends Ultra as the KVM server does: LZO1X data after
// a 4-byte length. The client reads its frames whole.
TEST_F(RfbPeerServersTest, X11vncUltraFrameUnderXvfb) {
    if (!peerProgramExists("/usr/bin/Xvfb") || !peerProgramExists("/usr/bin/x11vnc")) {
        GTEST_SKIP() << "Xvfb or x11vnc is not installed";
    }
    const std::string display = peerFreeDisplay();
    RfbPeerProcess xvfb({"/usr/bin/Xvfb", display, "-screen", "0", "64x48x24", "-wr", "-nolisten", "tcp"}, false);
    // The socket name has the number without the colon, so \":95\" becomes X95.
    const QString socketPath = QStringLiteral("/tmp/.X11-unix/X%1").arg(QString::fromStdString(display.substr(1)));
    // The wait also ends when Xvfb exits, hence the second check of running() before the display
    // is used.
    if (!waitFor([&] { return QFileInfo::exists(socketPath) || !xvfb.running(); }, 15000) || !xvfb.running()) {
        GTEST_SKIP() << "Xvfb did not start here";
    }
    const int port = peerFreePort();
    RfbPeerProcess x11vnc({"/usr/bin/x11vnc", "-display", display, "-rfbport", std::to_string(port), "-nopw",
                           "-forever", "-shared", "-localhost", "-nocursor", "-q"},
                          false);
    if (!peerPortAnswers(port, x11vnc)) GTEST_SKIP() << "x11vnc did not start here";

    PeerSession session(port);
    ASSERT_TRUE(session.transport->waitConnected());
    const auto allWhite = [&] {
        const QImage& fb = session.seen.framebuffer;
        // Before the first initialization there may be no image, and its empty loops would
        // otherwise count as all white.
        if (fb.isNull()) return false;
        for (int y = 0; y < fb.height(); ++y) {
            for (int x = 0; x < fb.width(); ++x) {
                if (fb.pixel(x, y) != 0xFFFFFFFFu) return false;
            }
        }
        return true;
    };
    ASSERT_TRUE(waitFor(allWhite)) << "the framebuffer did not become the server's white screen";
    ASSERT_FALSE(session.seen.inits.empty());
    EXPECT_EQ(session.seen.inits[0].width, 64);
    EXPECT_EQ(session.seen.inits[0].height, 48);
    EXPECT_EQ(session.seen.inits[0].compression, QStringLiteral("LZO"));
    ASSERT_FALSE(session.seen.rects.empty());
    EXPECT_EQ(session.seen.rects[0].encoding, 9);
    EXPECT_EQ(session.seen.failures, 0);
}

}  // namespace
}  // namespace lumikon
