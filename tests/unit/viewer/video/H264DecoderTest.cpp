/*
 * Decodes generated H.264 streams through decodeAV1, which serves both codecs, and compares the
 * pixels with the source pictures. Two stream sets of different shapes are made once for the
 * suite, and another layout is made where it is needed. decodeIn returns the outputs of one
 * payload as an H264Result; LogCapture shows what the decoder reported on the way, so it has to
 * exist before the calls whose lines are wanted. The output buffer outlives a single call, which
 * lets the tests check how one picture follows another.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "VideoStreams.h"
#include "viewer/video/Av1Decoder.h"
#include "viewer/video/VideoState.h"

namespace lumikon {
namespace {

using testing::compareWithSource;
using testing::VideoStreamSet;

// Bounds for a lossy picture against its source: the mean over the compared area is held tight, a
// single pixel at a sharp edge may be much further off.
constexpr double kH264MeanError = 4.0;
constexpr int kH264MaxError = 80;

// The defaults describe a failure. A length of -1 also tells an output that was not set from the 0
// that a refused payload reports.
struct H264Result {
    bool error = true;
    QByteArray output;
    qint64 length = -1;
    QString text;
};

// Through the video rectangles' one entry, as the rectangle calls it.
H264Result decodeIn(const QRect& rect, const QByteArray& payload) {
    VideoFrameDecoder decoder(rect, 32);
    H264Result result;
    result.error = decodeAV1(decoder, result.output, payload, result.length, result.text);
    return result;
}

bool logged(const std::vector<std::string>& lines, const std::string& text) {
    for (const auto& line : lines) {
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
}

// Compares part with the top left corner of whole. Each has its own row length, so the same pixel
// lies at different offsets: with widths 33 and 64, pixel (2, 1) is at byte 140 in part and 264 in
// whole. The fourth byte of a pixel carries no colour and is skipped.
int largestDifference(const QByteArray& part, const QSize& size, const QByteArray& whole, int wholeWidth) {
    int largest = 0;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width() * 4; x += 4) {
            for (int byte = 0; byte < 3; ++byte) {
                // Goes through uint8_t because char may be signed, and 0xFF against 0x00 would
                // then differ by 1 instead of 255.
                const int a = static_cast<std::uint8_t>(part.at((qsizetype{y} * size.width()) * 4 + x + byte));
                const int b = static_cast<std::uint8_t>(whole.at((qsizetype{y} * wholeWidth) * 4 + x + byte));
                largest = std::max(largest, std::abs(a - b));
            }
        }
    }
    return largest;
}

// The parameter sets in front of the first slice of a coded picture.
QByteArray parameterSetsOf(const QByteArray& accessUnit) {
    // The bound keeps the byte after the start code readable; for fewer than four bytes the loop
    // doesn't run and the result is empty.
    for (qsizetype k = 0; k + 3 < accessUnit.size(); ++k) {
        if (accessUnit[k] == 0 && accessUnit[k + 1] == 0 && accessUnit[k + 2] == 1 &&
            (accessUnit[k + 3] & 0x1F) == 5) {
            // A 4-byte start code is met from its second byte on. If its zeros begin at index 20,
            // the match is at k = 21, and stepping back to 20 keeps the extra zero out of the
            // parameter sets.
            return accessUnit.left(k > 0 && accessUnit[k - 1] == 0 ? k - 1 : k);
        }
    }
    return {};
}

class H264DecoderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        streams_ = std::make_unique<VideoStreamSet>(testing::makeVideoStreams("h264", 64, 48, 3));
        // Wider but lower than the first set, so that going from one to the other leaves part of
        // the earlier picture uncovered.
        wideStreams_ = std::make_unique<VideoStreamSet>(testing::makeVideoStreams("h264", 96, 32, 2));
    }
    static void TearDownTestSuite() {
        streams_.reset();
        wideStreams_.reset();
    }
    // Checks the 64 × 48 set alone; tests that use wideStreams_ look at its skipReason themselves.
    void SetUp() override {
        if (!streams_->skipReason.empty()) GTEST_SKIP() << streams_->skipReason;
        ASSERT_EQ(streams_->records.size(), 3u);
    }

    static inline std::unique_ptr<VideoStreamSet> streams_;
    static inline std::unique_ptr<VideoStreamSet> wideStreams_;
};

TEST_F(H264DecoderTest, FirstPayloadDecidesH264AndEveryAccessUnitDecodesToItsFrame) {
    testing::LogCapture log;
    for (std::size_t index = 0; index < streams_->records.size(); ++index) {
        const H264Result result = decodeIn(QRect(8, 8, 64, 48), streams_->records[index]);
        ASSERT_FALSE(result.error) << "frame " << index << ": " << result.text.toStdString();
        EXPECT_EQ(result.length, 64 * 48 * 4);
        const auto error = compareWithSource(result.output, 64, streams_->frames[index], QRect(0, 0, 64, 48));
        EXPECT_LT(error.mean, kH264MeanError) << "frame " << index;
        EXPECT_LT(error.max, kH264MaxError) << "frame " << index;
    }
    EXPECT_EQ(videoState().codec, VideoCodec::H264);
    const auto lines = log.lines();
    EXPECT_TRUE(logged(lines, "INFO:  [detectCodec] detected H.264 (SPS + PPS)"));
    EXPECT_TRUE(logged(lines, "INFO:  [getRawBuffer] call=0 ProcessOutput -> STREAM_CHANGE / TYPE_NOT_SET"));
    // The text stops at "strideY=" because the row length is the decoder's choice and may be more
    // than 64.
    EXPECT_TRUE(logged(lines, "INFO:  [NegotiateOutputType] yuv420p w=64 h=48 strideY="));
}

TEST_F(H264DecoderTest, PictureSmallerThanRectangleFillsItsCornerOnly) {
    const H264Result result = decodeIn(QRect(0, 0, 70, 50), streams_->records[0]);
    ASSERT_FALSE(result.error) << result.text.toStdString();
    EXPECT_EQ(result.length, 70 * 50 * 4);
    EXPECT_LT(compareWithSource(result.output, 70, streams_->frames[0], QRect(0, 0, 64, 48)).mean,
              kH264MeanError);
    // Both strips reach to the rectangle's edges: 6 columns at the right and 2 rows at the bottom.
    EXPECT_TRUE(testing::regionIsBlack(result.output, 70, QRect(64, 0, 6, 50)));
    EXPECT_TRUE(testing::regionIsBlack(result.output, 70, QRect(0, 48, 70, 2)));
}

TEST_F(H264DecoderTest, PictureLargerThanRectangleIsCut) {
    const H264Result whole = decodeIn(QRect(0, 0, 64, 48), streams_->records[0]);
    ASSERT_FALSE(whole.error) << whole.text.toStdString();
    // Odd and very narrow rectangles too, which 4:2:0 could not code alone.
    for (const QSize size : {QSize(33, 17), QSize(1, 2), QSize(2, 3), QSize(3, 1), QSize(64, 47)}) {
        const H264Result cut = decodeIn(QRect(QPoint(0, 0), size), streams_->records[0]);
        ASSERT_FALSE(cut.error) << cut.text.toStdString();
        // Asserted before the pixels are compared, as largestDifference reads size.height() full
        // rows from the output.
        ASSERT_EQ(cut.length, size.width() * size.height() * 4);
        // No tolerance here: both outputs come from the same coded picture, so cutting must leave
        // each remaining pixel exactly as it is in the whole one.
        EXPECT_EQ(largestDifference(cut.output, size, whole.output, 64), 0)
            << size.width() << "x" << size.height();
    }
}

TEST_F(H264DecoderTest, ChangeOfPictureSizeIsFollowed) {
    if (!wideStreams_->skipReason.empty()) GTEST_SKIP() << wideStreams_->skipReason;
    testing::LogCapture log;
    for (std::size_t index = 0; index < wideStreams_->records.size(); ++index) {
        const H264Result result = decodeIn(QRect(0, 0, 96, 32), wideStreams_->records[index]);
        ASSERT_FALSE(result.error) << result.text.toStdString();
        // The rectangle has the picture's own size, so a decoder that kept to another size or row
        // length would show up in the mean error.
        EXPECT_LT(compareWithSource(result.output, 96, wideStreams_->frames[index], QRect(0, 0, 96, 32)).mean,
                  kH264MeanError);
    }
    EXPECT_TRUE(logged(log.lines(), "[NegotiateOutputType] yuv420p w=96 h=32"));
}

// One output buffer serves rectangle after rectangle: a picture that covers
// less than the one before leaves black where it does not reach, and a
// buffer still held (an image being drawn) is never written again.
TEST_F(H264DecoderTest, ReusedOutputFollowsChangesOfPictureAndRectangle) {
    if (!wideStreams_->skipReason.empty()) GTEST_SKIP() << wideStreams_->skipReason;
    const QRect rect(0, 0, 70, 40);
    // Kept as an address for comparison and not to be read: the result that held the buffer is
    // destroyed with this statement, which is what allows its reuse.
    const char* firstBytes = decodeIn(rect, streams_->records[0]).output.constData();
    const H264Result wide = decodeIn(rect, wideStreams_->records[0]);
    ASSERT_FALSE(wide.error) << wide.text.toStdString();
    EXPECT_EQ(wide.output.constData(), firstBytes);
    EXPECT_LT(compareWithSource(wide.output, 70, wideStreams_->frames[0], QRect(0, 0, 70, 32)).mean,
              kH264MeanError);
    // The first picture is 48 rows high and had filled rows 32 to 39; the second ends at row 32,
    // so its predecessor's pixels there must be gone.
    EXPECT_TRUE(testing::regionIsBlack(wide.output, 70, QRect(0, 32, 70, 8)));

    // A copy of the bytes themselves. Assigning wide.output would share its data, and an
    // overwritten buffer would still compare equal.
    const QByteArray shown(wide.output.constData(), wide.output.size());
    for (const QRect& next : {rect, QRect(0, 0, 64, 48)}) {
        const H264Result result = decodeIn(next, streams_->records[0]);
        ASSERT_FALSE(result.error) << result.text.toStdString();
        EXPECT_EQ(wide.output, shown);
        // The area of 64 × 40 is what both rectangles show of the picture: the first cuts it at
        // row 40, the second has all 48 rows.
        EXPECT_LT(compareWithSource(result.output, next.width(), streams_->frames[0], QRect(0, 0, 64, 40)).mean,
                  kH264MeanError);
        // For the rectangle of 64 columns this region has no width, so the check has an effect
        // just for the one of 70, where it covers 6 columns.
        EXPECT_TRUE(testing::regionIsBlack(result.output, next.width(), QRect(64, 0, next.width() - 64, 40)));
    }
}

// Pictures other than 8-bit 4:2:0 in limited range go through libswscale;
// back at 4:2:0 the conversion is the direct one again.
TEST_F(H264DecoderTest, OtherLayoutsAreConvertedToo) {
    // Made here and not in the suite's set-up, so a missing yuv444p stream skips this test alone.
    const VideoStreamSet full = testing::makeVideoStreams("h264", 64, 48, 2, "yuv444p");
    if (!full.skipReason.empty()) GTEST_SKIP() << full.skipReason;
    testing::LogCapture log;
    for (std::size_t index = 0; index < full.records.size(); ++index) {
        const H264Result result = decodeIn(QRect(0, 0, 70, 50), full.records[index]);
        ASSERT_FALSE(result.error) << result.text.toStdString();
        EXPECT_LT(compareWithSource(result.output, 70, full.frames[index], QRect(0, 0, 64, 48)).mean, kH264MeanError);
        EXPECT_TRUE(testing::regionIsBlack(result.output, 70, QRect(64, 0, 6, 50)));
        EXPECT_TRUE(testing::regionIsBlack(result.output, 70, QRect(0, 48, 70, 2)));
    }
    EXPECT_TRUE(logged(log.lines(), "[NegotiateOutputType] yuv444p w=64 h=48"));
    // The conversion set up for 4:4:4 must not linger when the layout changes back.
    const H264Result result = decodeIn(QRect(0, 0, 64, 48), streams_->records[0]);
    ASSERT_FALSE(result.error) << result.text.toStdString();
    EXPECT_LT(compareWithSource(result.output, 64, streams_->frames[0], QRect(0, 0, 64, 48)).mean, kH264MeanError);
}

TEST_F(H264DecoderTest, BrokenPayloadsFailWithTheirTextsAndTheDecoderGoesOn) {
    testing::LogCapture log;
    H264Result result = decodeIn(QRect(0, 0, 64, 48), QByteArray());
    EXPECT_TRUE(result.error);
    // 0 and not the initial -1: the call sets the length on failure too.
    EXPECT_EQ(result.length, 0);
    EXPECT_EQ(result.text, QStringLiteral("Empty compressed buffer"));
    EXPECT_TRUE(logged(log.lines(), "ERROR: [getRawBuffer] call="));

    const QByteArray& key = streams_->records[0];
    // The code in the texts is a negative 32-bit error widened to 64 bits, which is where the
    // leading ffffffff comes from. All three payloads are refused with the same one: bytes without
    // a start code, the first 12 bytes of a key picture, and parameter sets with no slice after
    // them.
    const struct {
        QByteArray payload;
        QString text;
    } cases[] = {
        {QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08", 8),
         QStringLiteral("ProcessInput failed, hr=0xffffffffbebbb1b7")},  // AVERROR_INVALIDDATA
        {key.left(12), QStringLiteral("ProcessInput failed, hr=0xffffffffbebbb1b7")},
        // libavcodec refuses a payload without a slice ("no frame!").
        {parameterSetsOf(key), QStringLiteral("ProcessInput failed, hr=0xffffffffbebbb1b7")},
    };
    for (const auto& entry : cases) {
        result = decodeIn(QRect(0, 0, 64, 48), entry.payload);
        EXPECT_TRUE(result.error);
        EXPECT_EQ(result.length, 0);
        EXPECT_EQ(result.text, entry.text);
    }
    EXPECT_TRUE(logged(log.lines(), " ProcessInput failed hr=0xffffffffbebbb1b7"));
    // The same key picture whose pieces were refused must decode once it arrives whole.
    result = decodeIn(QRect(0, 0, 64, 48), key);
    ASSERT_FALSE(result.error) << result.text.toStdString();
    EXPECT_LT(compareWithSource(result.output, 64, streams_->frames[0], QRect(0, 0, 64, 48)).mean,
              kH264MeanError);
}

}  // namespace
}  // namespace lumikon
