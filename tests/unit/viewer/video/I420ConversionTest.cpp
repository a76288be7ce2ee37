#include <gtest/gtest.h>

#include <vector>

#include "VideoStreams.h"
#include "viewer/video/I420Conversion.h"

namespace lumikon {
namespace {

struct YuvSampleCase {
    int y, u, v;
    std::uint32_t xrgb;
};

TEST(I420ConversionTest, SamplesFollowIntegerBt601LimitedRange) {
    const YuvSampleCase cases[] = {
        {235, 128, 128, 0xFFFFFF}, {16, 128, 128, 0x000000}, {81, 90, 240, 0xFF0000},
        {41, 240, 110, 0x0000FF}, {0, 128, 128, 0x000000},   {255, 128, 128, 0xFFFFFF},
    };
    for (const auto& sample : cases) {
        EXPECT_EQ(convertYuvToXrgb(sample.y, sample.u, sample.v), sample.xrgb)
            << sample.y << " " << sample.u << " " << sample.v;
    }
}

// Planes allocated to exactly the picture's size, so that a read past them
// is an AddressSanitizer report.
struct PlaneSet {
    PlaneSet(int width, int height, std::uint8_t y, std::uint8_t u, std::uint8_t v)
        : luma(static_cast<std::size_t>(width) * height, y),
          chromaU(static_cast<std::size_t>((width + 1) / 2) * ((height + 1) / 2), u),
          chromaV(chromaU.size(), v) {
        picture.luma = luma.data();
        picture.chromaU = chromaU.data();
        picture.chromaV = chromaV.data();
        picture.lumaStride = width;
        picture.chromaStride = (width + 1) / 2;
        picture.width = width;
        picture.height = height;
    }
    std::vector<std::uint8_t> luma, chromaU, chromaV;
    I420Picture picture;
};

QByteArray convertInto(const QRect& rect, int bitsPerPixel, const I420Picture& picture) {
    VideoFrameDecoder decoder(rect, bitsPerPixel);
    QByteArray output((decoder.m_calculatedUncompressedBytes + 3) / 4 * 4, '\0');
    convertI420ToXRGB(decoder, picture, output);
    return output;
}

std::uint32_t pixelAt(const QByteArray& output, int width, int x, int y) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(output.constData()) + (y * width + x) * 4;
    return std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
}

TEST(I420ConversionTest, PictureSmallerThanRectangleIsReadOnlyWithinItsPlanes) {
    PlaneSet white(3, 3, 235, 128, 128);
    const QByteArray output = convertInto(QRect(0, 0, 6, 5), 32, white.picture);
    EXPECT_EQ(pixelAt(output, 6, 0, 0), 0x00FFFFFFu);
    EXPECT_EQ(pixelAt(output, 6, 2, 2), 0x00FFFFFFu);
    EXPECT_TRUE(testing::regionIsBlack(output, 6, QRect(3, 0, 3, 5)));
    EXPECT_TRUE(testing::regionIsBlack(output, 6, QRect(0, 3, 6, 2)));
}

TEST(I420ConversionTest, PictureLargerThanRectangleIsCutToIt) {
    PlaneSet red(9, 7, 81, 90, 240);
    const QByteArray output = convertInto(QRect(10, 20, 5, 3), 32, red.picture);
    ASSERT_EQ(output.size(), 5 * 3 * 4);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) EXPECT_EQ(pixelAt(output, 5, x, y), 0x00FF0000u);
    }
}

TEST(I420ConversionTest, ChromaIsSharedByTwoByTwoPixels) {
    PlaneSet picture(4, 2, 41, 128, 128);
    picture.chromaU = {240, 128};
    picture.chromaV = {110, 128};
    picture.picture.chromaU = picture.chromaU.data();
    picture.picture.chromaV = picture.chromaV.data();
    const QByteArray output = convertInto(QRect(0, 0, 4, 2), 32, picture.picture);
    EXPECT_EQ(pixelAt(output, 4, 0, 1), 0x000000FFu);
    EXPECT_EQ(pixelAt(output, 4, 1, 0), 0x000000FFu);
    EXPECT_EQ(pixelAt(output, 4, 2, 0), convertYuvToXrgb(41, 128, 128));
}

TEST(I420ConversionTest, MonochromePictureIsGrey) {
    PlaneSet plane(2, 2, 235, 0, 0);
    plane.picture.chromaU = nullptr;
    plane.picture.chromaV = nullptr;
    const QByteArray output = convertInto(QRect(0, 0, 2, 2), 32, plane.picture);
    EXPECT_EQ(pixelAt(output, 2, 1, 1), 0x00FFFFFFu);
}

TEST(I420ConversionTest, StopsWhereThePixelsPassTheRectangleBytes) {
    testing::LogCapture log;
    PlaneSet white(4, 2, 235, 128, 128);
    // 16 bits per pixel: the record holds 4 × 2 × 2 bytes, four XRGB pixels.
    const QByteArray output = convertInto(QRect(0, 0, 4, 2), 16, white.picture);
    ASSERT_EQ(output.size(), 16);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(pixelAt(output, 4, x, 0), 0x00FFFFFFu);
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("ERROR: Buffer overflow detected"), std::string::npos) << lines[0];
}

}  // namespace
}  // namespace lumikon
