/*
 * Checks the conversion of planar 4:2:0 pictures to XRGB, from single samples up to whole buffers.
 * PlaneSet owns the planes of a picture, convertInto runs convertI420ToXRGB on a zeroed buffer,
 * and pixelAt reads the result. The two larger tests run the vector rows against scalar results:
 * one goes through all sample values, the other compares with referenceConversion over many sizes
 * and byte limits. Both repeat their work for the two row choices, which are a process-wide
 * setting that RowChoiceScope puts back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "VideoStreams.h"
#include "viewer/video/I420Conversion.h"
#include "viewer/video/VideoOutputBuffer.h"

namespace lumikon {
namespace {

struct YuvSampleCase {
    int y, u, v;
    std::uint32_t xrgb;
};

// Luma 16 is black and 235 is white. The last two cases lie outside that range and must be clipped
// to the same black and white instead of wrapping round.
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
    // Chroma sizes round up, so an odd last column or row still has its sample: a picture of 3 × 3
    // gets planes of 2 × 2.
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
    // The order of declaration matters: chromaV is sized from chromaU, which must be constructed
    // before it.
    std::vector<std::uint8_t> luma, chromaU, chromaV;
    // Points into the vectors above, so a copied PlaneSet would still refer to the planes of the
    // one it came from.
    I420Picture picture;
};

QByteArray convertInto(const QRect& rect, int bitsPerPixel, const I420Picture& picture) {
    VideoFrameDecoder decoder(rect, bitsPerPixel);
    // Rounds the record's byte count up to whole pixels: 35 × 3 at 16 bits is 210 bytes and gives
    // a buffer of 212.
    QByteArray output((decoder.m_calculatedUncompressedBytes + 3) / 4 * 4, '\0');
    convertI420ToXRGB(decoder, picture, output);
    return output;
}

// Puts the pixel together from bytes stored as blue, green, red and the unused one. That last byte
// is part of the result, so comparing with 0x00FFFFFF also checks that it is zero.
std::uint32_t pixelAt(const QByteArray& output, int width, int x, int y) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(output.constData()) + (y * width + x) * 4;
    return std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
}

TEST(I420ConversionTest, PictureSmallerThanRectangleIsReadOnlyWithinItsPlanes) {
    PlaneSet white(3, 3, 235, 128, 128);
    const QByteArray output = convertInto(QRect(0, 0, 6, 5), 32, white.picture);
    EXPECT_EQ(pixelAt(output, 6, 0, 0), 0x00FFFFFFu);
    // The picture's last pixel uses the last sample of each chroma plane; a conversion that went
    // on to the rectangle's width would leave the planes.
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
    // Assigning to the vectors may move their storage, so the picture's pointers are set again.
    // Each plane holds two samples: the first colours columns 0 and 1 of both rows, the second
    // columns 2 and 3.
    picture.picture.chromaU = picture.chromaU.data();
    picture.picture.chromaV = picture.chromaV.data();
    const QByteArray output = convertInto(QRect(0, 0, 4, 2), 32, picture.picture);
    EXPECT_EQ(pixelAt(output, 4, 0, 1), 0x000000FFu);
    EXPECT_EQ(pixelAt(output, 4, 1, 0), 0x000000FFu);
    EXPECT_EQ(pixelAt(output, 4, 2, 0), convertYuvToXrgb(41, 128, 128));
}

TEST(I420ConversionTest, MonochromePictureIsGrey) {
    PlaneSet plane(2, 2, 235, 0, 0);
    // Null chroma planes mean grey, as if each sample were 128.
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
    // The four pixels that fit are exactly the first row. The second would start at byte 16, past
    // the record's end, and the stop is logged once.
    ASSERT_EQ(output.size(), 16);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(pixelAt(output, 4, x, 0), 0x00FFFFFFu);
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("ERROR: Buffer overflow detected"), std::string::npos) << lines[0];
}

// The row conversions each x86-64 processor runs and the best this one has.
struct RowChoice {
    const char* name;
    bool baseline;
};
constexpr RowChoice kRowChoices[] = {{.name = "best rows", .baseline = false},
                                     {.name = "baseline rows", .baseline = true}};

// The destructor returns to the best rows even when a test leaves early, so later tests don't run
// on with the baseline ones.
class RowChoiceScope {
public:
    explicit RowChoiceScope(const RowChoice& choice) { useBaselineI420RowsForTesting(choice.baseline); }
    ~RowChoiceScope() { useBaselineI420RowsForTesting(false); }
};

// Every Y, U, V sample: 256 pictures of 512 x 128, one per V; U is the
// column pair and each 2 x 2 block of one chroma sample holds four of the
// 256 luma values down the picture.
TEST(I420ConversionTest, EverySampleOfTheVectorRowsMatchesTheIntegerFormula) {
    constexpr int kWidth = 512;
    constexpr int kHeight = 128;
    PlaneSet planes(kWidth, kHeight, 0, 0, 0);
    for (int r = 0; r < kHeight; ++r) {
        // The first 2 × 2 block holds 0 and 1 above 2 and 3, the next block down 4 to 7, and the
        // 64th ends at 255. With 256 columns of blocks, one picture pairs each Y with each U.
        for (int c = 0; c < kWidth; ++c) planes.luma[static_cast<std::size_t>(r * kWidth + c)] = (r * 2 + c % 2) & 0xFF;
    }
    for (int k = 0; k < kHeight / 2; ++k) {
        for (int c = 0; c < kWidth / 2; ++c) planes.chromaU[static_cast<std::size_t>(k * kWidth / 2 + c)] = c & 0xFF;
    }
    for (const RowChoice& choice : kRowChoices) {
        SCOPED_TRACE(choice.name);
        const RowChoiceScope scope(choice);
        int mismatches = 0;
        for (int v = 0; v < 256 && mismatches == 0; ++v) {
            // Fills the plane in place, so the pointer in planes.picture stays valid.
            std::fill(planes.chromaV.begin(), planes.chromaV.end(), static_cast<std::uint8_t>(v));
            const QByteArray output = convertInto(QRect(0, 0, kWidth, kHeight), 32, planes.picture);
            for (int r = 0; r < kHeight; ++r) {
                for (int c = 0; c < kWidth; ++c) {
                    const int y = (r * 2 + c % 2) & 0xFF;
                    const int u = c / 2;
                    if (pixelAt(output, kWidth, c, r) == convertYuvToXrgb(y, u, v)) continue;
                    ADD_FAILURE() << "Y " << y << " U " << u << " V " << v;
                    // Gives up at the ninth mismatch. With fewer, the picture is finished and the
                    // condition on v ends the loop, so one broken formula doesn't flood the
                    // output.
                    if (++mismatches > 8) return;
                }
            }
        }
    }
}

// The conversion as the decoding of a rectangle is written: pixel by pixel,
// stopping at the first pixel past the record's byte count.
struct ReferenceResult {
    QByteArray output;
    bool overflowed = false;
};

// Needs both chroma planes, as it has no case for a monochrome picture.
ReferenceResult referenceConversion(const QRect& rect, int bitsPerPixel, const I420Picture& picture) {
    const VideoFrameDecoder decoder(rect, bitsPerPixel);
    ReferenceResult result{QByteArray((decoder.m_calculatedUncompressedBytes + 3) / 4 * 4, '\0')};
    std::int64_t offset = 0;
    // The offset is set anew for each row, after r has gone up, because a picture narrower than
    // the rectangle ends its row before the rectangle does.
    for (int r = 0; r < std::min(rect.height(), picture.height); ++r, offset = std::int64_t{r} * rect.width() * 4) {
        for (int c = 0; c < std::min(rect.width(), picture.width); ++c, offset += 4) {
            // A pixel is written just if its last byte is inside the record. With 210 bytes, the
            // pixel at 204 ends at 207 and fits; the one at 208 would end at 211, so the
            // conversion stops and the final 4 bytes of the buffer stay zero.
            if (offset + 3 >= decoder.m_calculatedUncompressedBytes) {
                result.overflowed = true;
                return result;
            }
            const std::uint8_t* row = picture.luma + r * picture.lumaStride;
            const std::uint32_t xrgb = convertYuvToXrgb(row[c], picture.chromaU[(r / 2) * picture.chromaStride + c / 2],
                                                        picture.chromaV[(r / 2) * picture.chromaStride + c / 2]);
            std::memcpy(result.output.data() + offset, &xrgb, 4);
        }
    }
    return result;
}

void fillRandomly(std::vector<std::uint8_t>& plane, std::mt19937& random) {
    for (auto& sample : plane) sample = static_cast<std::uint8_t>(random());
}

// Output buffers as the decoders reuse them: full of an earlier picture's
// bytes, cleared around the new picture, then converted.
TEST(I420ConversionTest, ReusedBufferGetsThePixelsOfAFreshOne) {
    // An empty rectangle stands for the sweep over widths. The byte limits fall at different
    // places: 20 × 5 at 16 bits has 200 bytes, two rows of 80 and half of a third. 40 × 2 at 24
    // bits has 240, which end in the second row but after the 16 picture pixels, so nothing
    // overflows there.
    const struct {
        const char* name;
        QSize rect;
        QSize picture;
        int bitsPerPixel;
    } cases[] = {
        {.name = "every width of vector and tail", .rect = {0, 0}, .picture = {0, 0}, .bitsPerPixel = 32},
        {.name = "picture smaller", .rect = {70, 9}, .picture = {33, 5}, .bitsPerPixel = 32},
        {.name = "picture larger", .rect = {37, 5}, .picture = {64, 8}, .bitsPerPixel = 32},
        {.name = "16 bits, cut after two rows", .rect = {20, 5}, .picture = {20, 5}, .bitsPerPixel = 16},
        {.name = "24 bits, cut after three rows", .rect = {20, 5}, .picture = {20, 5}, .bitsPerPixel = 24},
        {.name = "16 bits, odd byte count", .rect = {35, 3}, .picture = {35, 3}, .bitsPerPixel = 16},
        {.name = "16 bits, cut beside a narrow picture", .rect = {40, 3}, .picture = {16, 3}, .bitsPerPixel = 16},
        {.name = "24 bits, ends beside a narrow picture", .rect = {40, 2}, .picture = {16, 2}, .bitsPerPixel = 24},
        {.name = "8 bits", .rect = {48, 4}, .picture = {48, 4}, .bitsPerPixel = 8},
    };
    // The fixed seed makes a failure repeatable. The generator runs on from case to case, so the
    // two row choices see different samples.
    std::mt19937 random(50);
    for (const RowChoice& choice : kRowChoices) {
        const RowChoiceScope scope(choice);
        for (const auto& row : cases) {
            std::vector<QSize> sizes{row.picture};
            if (row.rect.isEmpty()) {
                sizes.clear();
                // Reaches 80 so that full vectors are followed by tails of many lengths; three
                // rows include one that has its chroma row to itself.
                for (int width = 1; width <= 80; ++width) sizes.emplace_back(width, 3);
            }
            for (const QSize& size : sizes) {
                SCOPED_TRACE(std::string(choice.name) + ", " + row.name + ", width " + std::to_string(size.width()));
                PlaneSet planes(size.width(), size.height(), 0, 0, 0);
                fillRandomly(planes.luma, random);
                fillRandomly(planes.chromaU, random);
                fillRandomly(planes.chromaV, random);
                const QRect rect(QPoint(0, 0), row.rect.isEmpty() ? size : row.rect);
                const ReferenceResult expected = referenceConversion(rect, row.bitsPerPixel, planes.picture);

                const VideoFrameDecoder decoder(rect, row.bitsPerPixel);
                // Any byte that is neither cleared nor written remains 0xEE and differs from the
                // reference, which began with zeros.
                QByteArray output(expected.output.size(), '\xEE');
                // Created anew for each size, so its lines belong to this one conversion.
                testing::LogCapture log;
                // The clearing gets the picture's visible size, already cut to the rectangle, and
                // the byte limit. Space past that limit has to become zero too, since the
                // reference leaves it so.
                clearAroundPicture(output, rect.width(), std::min(rect.width(), size.width()),
                                   std::min(rect.height(), size.height()),
                                   std::min<qint64>(decoder.m_calculatedUncompressedBytes, output.size()));
                convertI420ToXRGB(decoder, planes.picture, output);
                EXPECT_EQ(output.toHex(), expected.output.toHex());
                // Something must be logged exactly when the reference had to stop early; a picture
                // that fits stays silent.
                EXPECT_EQ(!log.lines().empty(), expected.overflowed);
            }
        }
    }
}

}  // namespace
}  // namespace lumikon
