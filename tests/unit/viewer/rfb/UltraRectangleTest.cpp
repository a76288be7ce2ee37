#include <gtest/gtest.h>

#include <vector>

#include "tests/unit/viewer/rfb/UltraCompression.h"
#include "viewer/rfb/CompressionType.h"
#include "viewer/rfb/QRfbEncodedRectangle.h"

namespace lumikon {
namespace {

using test::lz4Compress;
using test::lzoCompress;

RfbPixelFormat ultraXrgb() {
    RfbPixelFormat f;
    f.bitsPerPixel = 32;
    f.depth = 24;
    f.trueColour = true;
    f.redMax = f.greenMax = f.blueMax = 255;
    f.redShift = 16;
    f.greenShift = 8;
    return f;
}

// A 16 x 8 pattern of xrgb pixels with some repetition for the compressors.
QByteArray ultraPixels() {
    QByteArray out;
    for (int i = 0; i < 16 * 8; ++i) {
        out.append(static_cast<char>(i * 7));
        out.append(static_cast<char>(i / 16 * 30));
        out.append(static_cast<char>(0x40));
        out.append('\0');
    }
    return out;
}

std::unique_ptr<QRfbEncodedRectangle> decodeUltra(const QString& type, const QByteArray& payload,
                                                  const QRect& rect = QRect(0, 0, 16, 8)) {
    compressionType() = type;
    auto r = QRfbEncodedRectangle::create(rect, 9, 32);
    r->setPixelFormat(ultraXrgb());
    r->setFramebufferSize(64, 64);
    r->decode(payload);
    return r;
}

void expectUltraPattern(const QImage& image, int rows) {
    const QByteArray pixels = ultraPixels();
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x) {
            const int i = (y * 16 + x) * 4;
            const QRgb expected = y < rows ? qRgb(static_cast<quint8>(pixels[i + 2]),
                                                  static_cast<quint8>(pixels[i + 1]),
                                                  static_cast<quint8>(pixels[i]))
                                           : qRgb(0, 0, 0);
            ASSERT_EQ(image.pixel(x, y), expected) << x << "," << y;
        }
    }
}

class UltraRectangleTest : public ::testing::Test {
protected:
    void TearDown() override { compressionType() = QStringLiteral("LZ0"); }
};

TEST_F(UltraRectangleTest, DecodesLz4AndLzoPayloads) {
    for (const auto& [type, payload] : {std::pair{QStringLiteral("LZ4"), lz4Compress(ultraPixels())},
                                        std::pair{QStringLiteral("LZO"), lzoCompress(ultraPixels())}}) {
        SCOPED_TRACE(type.toStdString());
        auto r = decodeUltra(type, payload);
        ASSERT_FALSE(r->hasError()) << r->errorText().toStdString();
        expectUltraPattern(r->image(), 8);
    }
}

TEST_F(UltraRectangleTest, ShortPayloadsDrawWhatTheyHoldAndTheRestBlack) {
    // The first four rows only: the compressors ended early, not wrongly.
    const QByteArray half = ultraPixels().left(16 * 4 * 4);
    for (const auto& [type, payload] : {std::pair{QStringLiteral("LZ4"), lz4Compress(half)},
                                        std::pair{QStringLiteral("LZO"), lzoCompress(half)}}) {
        SCOPED_TRACE(type.toStdString());
        auto r = decodeUltra(type, payload);
        ASSERT_FALSE(r->hasError());
        expectUltraPattern(r->image(), 4);
    }
}

TEST_F(UltraRectangleTest, DataLargerThanTheRectangleFailsIt) {
    // Twice the rectangle's pixels: the decompressor stops at the rectangle's size.
    const QByteArray twice = ultraPixels() + ultraPixels();
    for (const auto& [type, payload] : {std::pair{QStringLiteral("LZO"), lzoCompress(twice)}}) {
        SCOPED_TRACE(type.toStdString());
        auto r = decodeUltra(type, payload);
        EXPECT_TRUE(r->hasError());
        EXPECT_EQ(r->errorText(), QStringLiteral("Error while getting raw buffer"));
    }
    // LZ4 stops inside its capacity and draws what fits.
    auto lz4 = decodeUltra(QStringLiteral("LZ4"), lz4Compress(twice));
    EXPECT_FALSE(lz4->hasError());
}

TEST_F(UltraRectangleTest, GarbageNeverRunsPastTheBuffers) {
    QByteArray garbage;
    for (int i = 0; i < 300; ++i) garbage.append(static_cast<char>((i * 131) ^ 0x5A));
    for (const QString& type : {QStringLiteral("LZ4"), QStringLiteral("LZO")}) {
        SCOPED_TRACE(type.toStdString());
        auto r = decodeUltra(type, garbage);
        (void)r->hasError();  // either outcome; the sanitizers watch the memory
    }
}

TEST_F(UltraRectangleTest, WithoutAKnownCompressionNothingIsDecoded) {
    for (const QString& type : {QStringLiteral("LZ0"), QString(), QStringLiteral("lz4")}) {
        SCOPED_TRACE(type.toStdString());
        auto r = decodeUltra(type, lz4Compress(ultraPixels()));
        EXPECT_FALSE(r->hasError());
        expectUltraPattern(r->image(), 0);
    }
}

}  // namespace
}  // namespace lumikon
