// Video rectangles end to end: the test server streams encoding-50 pieces of
// an H.264 or AV1 stream made by Debian's encoders, and the client's
// framebuffer shows the source frames within the codec's loss. One codec per
// program: the first video piece decides it for the process.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>

#include "tests/unit/viewer/rfb/RfbPeerProcess.h"
#include "tests/unit/viewer/rfb/RfbTestSupport.h"
#include "tests/unit/viewer/video/VideoStreams.h"

namespace lumikon {
namespace {

using namespace lumikon::test;

constexpr int kVideoWidth = 64;
constexpr int kVideoHeight = 48;
constexpr int kVideoFrames = 3;
// The decoders' own tests hold the codec to its loss; here only that the right
// frame lands in the right place.
constexpr double kVideoMeanError = 6.0;

void writeRecords(const QString& path, const std::vector<QByteArray>& records) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    for (const QByteArray& payload : records) {
        const quint32 n = static_cast<quint32>(payload.size());
        const char length[4] = {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                                static_cast<char>(n)};
        file.write(length, 4);
        file.write(payload);
    }
}

void writePpm(const QString& path, const testing::RgbImage& image) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("P6\n%1 %2\n255\n").arg(image.width).arg(image.height).toLatin1());
    file.write(reinterpret_cast<const char*>(image.rgb.data()), static_cast<qint64>(image.rgb.size()));
}

TEST(RfbVideoTest, FramesOfTheStreamReachTheFramebuffer) {
    ensureRfbTestApplication();
    const testing::VideoStreamSet streams =
        testing::makeVideoStreams(RFB_VIDEO_CODEC, kVideoWidth, kVideoHeight, kVideoFrames);
    if (!streams.skipReason.empty()) GTEST_SKIP() << streams.skipReason;
    ASSERT_EQ(streams.records.size(), static_cast<size_t>(kVideoFrames));

    QTemporaryDir dir;
    const QString image = dir.filePath(QStringLiteral("source.ppm"));
    const QString records = dir.filePath(QStringLiteral("video.records"));
    writePpm(image, streams.frames[0]);
    writeRecords(records, streams.records);
    RfbPeerProcess server({RFBSERVER_PYTHON, RFBSERVER_SCRIPT, "--image", image.toStdString(), "--video",
                           records.toStdString(), "--script", "video,video,video"},
                          true);
    ASSERT_NE(server.port(), 0) << "the RFB test server did not start";
    QRfbClient client;
    ClientSignals seen(client);
    auto transport = std::make_shared<TcpTransport>(client, server.port());
    client.setConnection(transport);
    ASSERT_TRUE(transport->waitConnected());

    ASSERT_TRUE(waitFor([&] { return seen.rects.size() == static_cast<size_t>(kVideoFrames); }));
    EXPECT_EQ(seen.failures, 0);
    for (int frame = 0; frame < kVideoFrames; ++frame) {
        SCOPED_TRACE(frame);
        const ClientSignals::Rect& rect = seen.rects[static_cast<size_t>(frame)];
        EXPECT_EQ(rect.encoding, 50);
        ASSERT_EQ(rect.image.size(), QSize(kVideoWidth, kVideoHeight));
        const QByteArray pixels(reinterpret_cast<const char*>(rect.image.constBits()),
                                static_cast<qsizetype>(rect.image.sizeInBytes()));
        const testing::PixelError error = testing::compareWithSource(
            pixels, kVideoWidth, streams.frames[static_cast<size_t>(frame)],
            QRect(0, 0, kVideoWidth, kVideoHeight));
        EXPECT_LT(error.mean, kVideoMeanError);
    }
    transport.reset();
}

}  // namespace
}  // namespace lumikon
