/*
 * Known pixels are compressed with LZ4 or LZO, decoded as rectangles of encoding 9, and the image
 * is compared with the same pixels computed a second time. The payload doesn't say how it was
 * compressed: the decoder goes by compressionType(), which outlives a test, so it is set before
 * each decode and the fixture puts it back. ultraPixels and expectUltraPattern share one fixed 16
 * x 8 pattern, while packedScreen and expectScreen build any size and format from ultraColour and
 * must be given the same seed.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "tests/unit/viewer/rfb/RfbTestSupport.h"
#include "tests/unit/viewer/rfb/UltraCompression.h"
#include "viewer/rfb/CompressionType.h"
#include "viewer/rfb/DecodeBuffer.h"
#include "viewer/rfb/QRfbEncodedRectangle.h"

namespace lumikon {
namespace {

using test::conversionFormat;
using test::lz4Compress;
using test::lzoCompress;

// bigEndian and blueShift keep their defaults; the patterns need little-endian pixels with blue in
// the lowest byte.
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
        // Blue, green, red, unused. Blue wraps at a byte, so pixel 127 holds 889 & 0xFF = 121.
        // Green depends on the row alone, as the division comes first: pixel 35 is in row 2 and
        // holds 60.
        out.append(static_cast<char>(i * 7));
        out.append(static_cast<char>(i / 16 * 30));
        out.append(static_cast<char>(0x40));
        out.append('\0');
    }
    return out;
}

// Lends no DecodeBuffer, so these tests also cover a rectangle that has to manage without one. The
// default rectangle takes exactly the 512 bytes of ultraPixels().
std::unique_ptr<QRfbEncodedRectangle> decodeUltra(const QString& type, const QByteArray& payload,
                                                  const QRect& rect = QRect(0, 0, 16, 8)) {
    compressionType() = type;
    auto r = QRfbEncodedRectangle::create(rect, 9, 32);
    r->setPixelFormat(ultraXrgb());
    r->setFramebufferSize(64, 64);
    r->decode(payload);
    return r;
}

// The first `rows` rows must hold the pattern and the rest opaque black; 0 asks for an all-black
// image. A failed ASSERT leaves only this helper, and the calling test goes on.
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
    // Spelled with a zero, this value selects no decompressor, so a later test that forgets to set
    // the type gets black instead of the previous test's choice.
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
        // The payload unpacks to 256 of the 512 bytes: rows 0 to 3 are drawn, rows 4 to 7 must be
        // black.
        expectUltraPattern(r->image(), 4);
    }
}

TEST_F(UltraRectangleTest, DataLargerThanTheRectangleFailsIt) {
    // Twice the rectangle's pixels: the decompressor stops at the rectangle's size.
    const QByteArray twice = ultraPixels() + ultraPixels();
    // LZO stands alone here because the two libraries' overruns end differently: an error for LZO,
    // a black image without one for LZ4.
    for (const auto& [type, payload] : {std::pair{QStringLiteral("LZO"), lzoCompress(twice)}}) {
        SCOPED_TRACE(type.toStdString());
        auto r = decodeUltra(type, payload);
        EXPECT_TRUE(r->hasError());
        EXPECT_EQ(r->errorText(), QStringLiteral("Error while getting raw buffer"));
        // Whatever the decompressor wrote before it stopped is not kept to be painted.
        EXPECT_TRUE(r->image().isNull());
    }
    // LZ4 refuses to go past its capacity and yields nothing: the rectangle is
    // black, even though the library wrote into the image before it stopped.
    auto lz4 = decodeUltra(QStringLiteral("LZ4"), lz4Compress(twice));
    EXPECT_FALSE(lz4->hasError());
    expectUltraPattern(lz4->image(), 0);
}

TEST_F(UltraRectangleTest, GarbageNeverRunsPastTheBuffers) {
    QByteArray garbage;
    // A fixed formula instead of random bytes, so a failure repeats on the next run.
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
        // The payload is valid LZ4, so only the type can be why nothing is drawn. Lower-case "lz4"
        // counts as unknown: the match is case-sensitive.
        auto r = decodeUltra(type, lz4Compress(ultraPixels()));
        EXPECT_FALSE(r->hasError());
        expectUltraPattern(r->image(), 0);
    }
}

// A format the server may send Ultra pixels in, how one colour is packed in
// it, and what the image then holds (the format's precision, opaque).
struct UltraFormatCase {
    const char* name;
    RfbPixelFormat format;
    // pack and shown must both agree with format, or a correct decoder fails the case.
    QByteArray (*pack)(QRgb);
    QRgb (*shown)(QRgb);
};

QByteArray packedBytes(std::initializer_list<int> bytes) {
    QByteArray out;
    for (int b : bytes) out.append(static_cast<char>(b));
    return out;
}
QByteArray packXrgbWithJunk(QRgb c) {
    // The unused byte is whatever the server leaves there.
    return packedBytes({qBlue(c), qGreen(c), qRed(c), 0x5A});
}
// The high byte goes first, which puts the unused one in front.
QByteArray packXrgbBigEndian(QRgb c) { return packedBytes({0, qRed(c), qGreen(c), qBlue(c)}); }
QByteArray pack565(QRgb c) {
    // Colour (200, 100, 50) becomes 25, 25 and 6, packed as 0xCB26 and sent as 0x26, 0xCB.
    const int v = ((qRed(c) >> 3) << 11) | ((qGreen(c) >> 2) << 5) | (qBlue(c) >> 3);
    return packedBytes({v & 0xFF, v >> 8});
}
QRgb shownExactly(QRgb c) { return c | 0xFF000000u; }
// The dropped low bits come back as zeros and are not stretched to the full range: white shows as
// (248, 252, 248), and (200, 100, 50) as (200, 100, 48).
QRgb shownAs565(QRgb c) { return qRgb(qRed(c) & 0xF8, qGreen(c) & 0xFC, qBlue(c) & 0xF8); }

// The seed shifts all three channels, so pixels left from an earlier rectangle don't pass for new
// ones: at (0, 0) seed 0 gives (0, 0, 0) and seed 33 gives (33, 99, 231).
QRgb ultraColour(int x, int y, int seed) {
    return qRgb((x * 37 + seed) & 0xFF, (y * 53 + seed * 3) & 0xFF, ((x / 3) * (y + 1) + seed * 7) & 0xFF);
}

// Rows follow each other without padding: 5 x 3 pixels in 565 make 30 bytes.
QByteArray packedScreen(const UltraFormatCase& row, const QSize& size, int seed) {
    QByteArray out;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) out += row.pack(ultraColour(x, y, seed));
    }
    return out;
}

// Every pixel's whole 32-bit value, the unused byte included (QImage::pixel
// would hide a wrong one).
void expectScreen(const UltraFormatCase& row, const QImage& image, const QSize& size, int seed) {
    // Checked first, since the loops below index the scan lines by `size`.
    ASSERT_EQ(image.size(), size);
    for (int y = 0; y < size.height(); ++y) {
        const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            ASSERT_EQ(line[x], row.shown(ultraColour(x, y, seed))) << x << "," << y;
        }
    }
}

TEST_F(UltraRectangleTest, EachFormatThroughOneBufferAcrossSizeChanges) {
    // The client lends one buffer to every rectangle: a big rectangle, a small
    // one and a big one again must each come out whole and exact.
    const std::vector<UltraFormatCase> cases = {
        {.name = "xrgb, straight into the image", .format = conversionFormat(32, false, 255, 255, 255, 16, 8, 0),
         .pack = packXrgbWithJunk, .shown = shownExactly},
        {.name = "xrgb big-endian, converted", .format = conversionFormat(32, true, 255, 255, 255, 16, 8, 0),
         .pack = packXrgbBigEndian, .shown = shownExactly},
        {.name = "565, converted", .format = conversionFormat(16, false, 31, 63, 31, 11, 5, 0), .pack = pack565,
         .shown = shownAs565},
    };
    const std::vector<QSize> sizes = {QSize(40, 24), QSize(5, 3), QSize(1, 1), QSize(40, 24)};
    for (const auto& row : cases) {
        for (const QString& type : {QStringLiteral("LZ4"), QStringLiteral("LZO")}) {
            SCOPED_TRACE(std::string(row.name) + " " + type.toStdString());
            compressionType() = type;
            // One buffer for all four sizes, declared outside the loop so that it outlives each
            // rectangle it is lent to.
            DecodeBuffer buffer;
            for (int i = 0; i < static_cast<int>(sizes.size()); ++i) {
                const QByteArray pixels = packedScreen(row, sizes[i], i * 11);
                // The rectangle sits at (2, 1), yet its image is still indexed from (0, 0).
                auto r = QRfbEncodedRectangle::create(QRect(QPoint(2, 1), sizes[i]), 9, row.format.bitsPerPixel);
                r->setPixelFormat(row.format);
                r->setFramebufferSize(64, 64);
                r->setDecodeBuffer(&buffer);
                r->decode(type == QLatin1String("LZ4") ? lz4Compress(pixels) : lzoCompress(pixels));
                ASSERT_FALSE(r->hasError()) << r->errorText().toStdString();
                expectScreen(row, r->image(), sizes[i], i * 11);
            }
        }
    }
}

TEST(DecodeBufferTest, KeepsItsMemoryForSmallerRequests) {
    DecodeBuffer buffer;
    const std::span<uchar> big = buffer.take(4096);
    ASSERT_EQ(big.size(), 4096u);
    // The same address shows that a smaller request reuses the memory, while the span is cut to
    // the size asked for.
    EXPECT_EQ(buffer.take(16).data(), big.data());
    EXPECT_EQ(buffer.take(16).size(), 16u);
    // Even an empty request gets a usable pointer.
    EXPECT_NE(buffer.take(0).data(), nullptr);
    // Growing may move the memory, so `big` is not used after this.
    EXPECT_EQ(buffer.take(8192).size(), 8192u);
}

}  // namespace
}  // namespace lumikon
