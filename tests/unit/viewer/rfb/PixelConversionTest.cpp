/*
 * Pins how raw rectangle data in various pixel formats becomes 32-bit image pixels, and what
 * happens with bad bounds, odd depths, short data and encodings that have no decoder. Most tests
 * go through decodeRaw, which creates a rectangle, gives it format and framebuffer size, and
 * decodes one payload. They then look at hasError and errorText, or at the image, whose
 * coordinates start at the rectangle's own corner.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/unit/viewer/rfb/RfbTestSupport.h"
#include "viewer/rfb/QRfbEncodedRectangle.h"

namespace lumikon {
namespace {

using test::conversionFormat;

// Encoding 0 is raw. Format and framebuffer size go in before decode, which needs them to read the
// pixels and to check the bounds. Errors are left in the returned rectangle for the caller to
// check.
std::unique_ptr<QRfbEncodedRectangle> decodeRaw(const QRect& rect, const RfbPixelFormat& format,
                                                const QByteArray& payload, quint16 fbWidth = 64,
                                                quint16 fbHeight = 64) {
    auto r = QRfbEncodedRectangle::create(rect, 0, format.bitsPerPixel);
    r->setPixelFormat(format);
    r->setFramebufferSize(fbWidth, fbHeight);
    r->decode(payload);
    return r;
}

struct PixelConversionCase {
    const char* name;
    RfbPixelFormat format;
    QByteArray bytes;
    QRgb expected;
};

// Channels are scaled by shifting, not by filling the low bits: in 565, red 31 becomes 31 << 3 =
// 0xF8 and green 63 becomes 63 << 2 = 0xFC. Wider channels lose low bits: the 10-bit value 255
// becomes 255 >> 2 = 0x3F. A shift of 40 or -3 gives a channel of 0 while the others are still
// read.
TEST(PixelConversion, OnePixelOfEachFormat) {
    const std::vector<PixelConversionCase> cases = {
        {"565 white, top bits only", conversionFormat(16, false, 31, 63, 31, 11, 5, 0), QByteArray("\xFF\xFF", 2), 0xFFF8FCF8},
        {"565 big-endian", conversionFormat(16, true, 31, 63, 31, 11, 5, 0), QByteArray("\xF8\x00", 2), 0xFFF80000},
        {"555 green", conversionFormat(16, false, 31, 31, 31, 10, 5, 0), QByteArray("\xE0\x03", 2), 0xFF00F800},
        {"xrgb little-endian", conversionFormat(32, false, 255, 255, 255, 16, 8, 0), QByteArray("\x10\x20\x30\x00", 4), 0xFF302010},
        {"xrgb big-endian", conversionFormat(32, true, 255, 255, 255, 16, 8, 0), QByteArray("\x00\x30\x20\x10", 4), 0xFF302010},
        {"xbgr", conversionFormat(32, false, 255, 255, 255, 0, 8, 16), QByteArray("\x10\x20\x30\x00", 4), 0xFF102030},
        {"10-bit channels keep their top 8 bits", conversionFormat(32, false, 1023, 1023, 1023, 22, 12, 2), QByteArray("\xFC\xF3\xCF\x3F", 4), 0xFF3F3F3F},
        {"10-bit full scale is white", conversionFormat(32, false, 1023, 1023, 1023, 20, 10, 0), QByteArray("\xFF\xFF\xFF\x3F", 4), 0xFFFFFFFF},
        {"24 bits", conversionFormat(24, false, 255, 255, 255, 16, 8, 0), QByteArray("\x01\x80\x10", 3), 0xFF108001},
        {"24 bits big-endian", conversionFormat(24, true, 255, 255, 255, 16, 8, 0), QByteArray("\x10\x80\x01", 3), 0xFF108001},
        {"bgr233 white", conversionFormat(8, false, 7, 7, 3, 0, 3, 6), QByteArray("\xFF", 1), 0xFFE0E0C0},
        {"bgr233 red", conversionFormat(8, false, 7, 7, 3, 0, 3, 6), QByteArray("\x07", 1), 0xFFE00000},
        {"shift past the pixel reads nothing", conversionFormat(32, false, 255, 255, 255, 40, 8, -3), QByteArray("\x10\x20\x30\x00", 4), 0xFF002000},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        auto r = decodeRaw(QRect(0, 0, 1, 1), row.format, row.bytes);
        // The error text is printed on failure, and the image is read only when decoding
        // succeeded.
        ASSERT_FALSE(r->hasError()) << r->errorText().toStdString();
        EXPECT_EQ(r->image().pixel(0, 0), row.expected);
    }
}

TEST(PixelConversion, RefusesRectanglesOutsideTheFramebufferAndOddDepths) {
    const RfbPixelFormat xrgb = conversionFormat(32, false, 255, 255, 255, 16, 8, 0);
    // 1900 + 100 = 2000 passes the width of 1920. The payload has its full 8000 bytes, so only the
    // position can be at fault.
    auto outside = decodeRaw(QRect(1900, 0, 100, 20), xrgb, QByteArray(100 * 20 * 4, '\0'), 1920, 1080);
    EXPECT_TRUE(outside->hasError());
    EXPECT_EQ(outside->errorText(), QStringLiteral(" Rectangle out of bounds : 100 20 at ( 1900, 0 )"));

    const RfbPixelFormat twelve = conversionFormat(12, false, 15, 15, 15, 8, 4, 0);
    // Four pixels of 12 bits fill exactly 6 bytes, so the depth is refused and not the length.
    auto odd = decodeRaw(QRect(0, 0, 2, 2), twelve, QByteArray(6, '\0'));
    EXPECT_TRUE(odd->hasError());
    EXPECT_EQ(odd->errorText(), QStringLiteral("Unsupported bitsPerPixel : 12"));
}

TEST(PixelConversion, PixelsThePayloadDoesNotReachAreBlack) {
    const RfbPixelFormat xrgb = conversionFormat(32, false, 255, 255, 255, 16, 8, 0);
    // Two whole pixels and half of a third.
    QByteArray payload("\xFF\xFF\xFF\x00\x00\x00\xFF\x00\xFF\xFF", 10);
    // The rectangle lies at (3, 4), but its pixels are read from (0, 0) on. It needs 16 bytes and
    // gets 10, which is not an error.
    auto r = decodeRaw(QRect(3, 4, 2, 2), xrgb, payload);
    ASSERT_FALSE(r->hasError());
    EXPECT_EQ(r->image().pixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(r->image().pixel(1, 0), 0xFFFF0000u);
    // The third pixel received two of its four bytes, both 0xFF, and still comes out black rather
    // than half filled.
    EXPECT_EQ(r->image().pixel(0, 1), 0xFF000000u);
    EXPECT_EQ(r->image().pixel(1, 1), 0xFF000000u);
}

// A null result is the only sign of an encoding that cannot be decoded, so callers must test the
// pointer before using it.
TEST(PixelConversion, EncodingsWithoutADecoderMakeNoRectangle) {
    for (qint32 encoding : {5, 16, -239}) {
        SCOPED_TRACE(encoding);
        EXPECT_EQ(QRfbEncodedRectangle::create(QRect(0, 0, 4, 4), encoding, 32), nullptr);
    }
}

TEST(PixelConversion, DrawPaintsTheImageAtTheRectanglesPlace) {
    test::ensureRfbTestApplication();
    const RfbPixelFormat xrgb = conversionFormat(32, false, 255, 255, 255, 16, 8, 0);
    // Little-endian bytes 30 20 10 00 form 0x00102030, which must appear at (2, 1) of the target.
    auto r = decodeRaw(QRect(2, 1, 1, 1), xrgb, QByteArray("\x30\x20\x10\x00", 4));
    QImage target(4, 4, QImage::Format_RGB32);
    target.fill(Qt::white);
    r->draw(&target);
    EXPECT_EQ(target.pixel(2, 1), 0xFF102030u);
    // The neighbour keeps the white fill, so drawing stays within the one-pixel rectangle.
    EXPECT_EQ(target.pixel(1, 1), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace lumikon
