/*
 * Decodes generated AV1 streams into rectangles of XRGB pixels and measures the result against the
 * source pictures the streams were coded from. The suite makes two stream sets once; the tests
 * hand records from them to decodeIn, which runs decodeAV1 and gathers its outputs in an
 * Av1Result, and compareWithSource or regionIsBlack then judges the pixels. The codec choice and
 * the output buffer outlive a single call, so the order of the calls inside a test is part of what
 * it checks.
 */
#include <gtest/gtest.h>

#include <memory>

#include "VideoStreams.h"
#include "viewer/video/Av1Decoder.h"
#include "viewer/video/ObuReader.h"
#include "viewer/video/VideoState.h"

namespace lumikon {
namespace {

using testing::compareWithSource;
using testing::VideoStreamSet;

// Lossy coding: the mean error of a well-coded picture stays within a few
// levels; single pixels at sharp edges may be further off.
constexpr double kAv1MeanError = 4.0;
constexpr int kAv1MaxError = 80;
// A picture of 33 × 17 keeps less of its detail at the same quality: ffmpeg's
// own decoder shows the same error against the source for these streams.
constexpr double kAv1SmallPictureMeanError = 10.0;

// Starts out as a failure with length -1, so a field that decodeAV1 leaves unset can't pass for a
// good result.
struct Av1Result {
    bool error = true;
    QByteArray output;
    qint64 length = -1;
    QString text;
};

// Builds a new VideoFrameDecoder for each payload, so what carries over to the next call, such as
// the output buffer, isn't kept in that object.
Av1Result decodeIn(const QRect& rect, const QByteArray& payload, int bitsPerPixel = 32) {
    VideoFrameDecoder decoder(rect, bitsPerPixel);
    Av1Result result;
    result.error = decodeAV1(decoder, result.output, payload, result.length, result.text);
    return result;
}

class Av1DecoderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        streams_ = std::make_unique<VideoStreamSet>(testing::makeVideoStreams("av1", 64, 48, 3));
        // Both sides are odd, so the chroma planes round up: 33 × 17 luma samples go with 17 × 9
        // chroma samples.
        oddStreams_ = std::make_unique<VideoStreamSet>(testing::makeVideoStreams("av1", 33, 17, 2));
    }
    static void TearDownTestSuite() {
        streams_.reset();
        oddStreams_.reset();
    }
    // Looks at the 64 × 48 set alone; a test that uses oddStreams_ has to check that set's
    // skipReason itself. The count is asserted because tests index records up to 2.
    void SetUp() override {
        if (!streams_->skipReason.empty()) GTEST_SKIP() << streams_->skipReason;
        ASSERT_EQ(streams_->records.size(), 3u);
    }

    static inline std::unique_ptr<VideoStreamSet> streams_;
    static inline std::unique_ptr<VideoStreamSet> oddStreams_;
};

TEST_F(Av1DecoderTest, FirstPayloadDecidesAv1AndEveryUnitDecodesToItsFrame) {
    for (std::size_t index = 0; index < streams_->records.size(); ++index) {
        // The rectangle lies at (100, 50), yet the output is compared from (0, 0): the buffer
        // holds the rectangle's own pixels, and its position doesn't shift them.
        const Av1Result result = decodeIn(QRect(100, 50, 64, 48), streams_->records[index]);
        ASSERT_FALSE(result.error) << "frame " << index;
        EXPECT_EQ(result.length, 64 * 48 * 4);
        EXPECT_TRUE(result.text.isEmpty());
        const auto error = compareWithSource(result.output, 64, streams_->frames[index], QRect(0, 0, 64, 48));
        EXPECT_LT(error.mean, kAv1MeanError) << "frame " << index;
        EXPECT_LT(error.max, kAv1MaxError) << "frame " << index;
    }
    EXPECT_EQ(videoState().codec, VideoCodec::AV1);
}

TEST_F(Av1DecoderTest, GeneratedStreamIsReadUnitByUnit) {
    const QByteArray& unit = streams_->records[0];
    InputContext input;
    ObuInputInfo info;
    // The reader gets a pointer into the record's bytes, which streams_ keeps alive for the whole
    // test. A return of 0 means the input was opened.
    ASSERT_EQ(openInput(input, "section5", reinterpret_cast<const std::uint8_t*>(unit.constData()),
                        static_cast<std::size_t>(unit.size()), info), 0);
    EXPECT_EQ(info.frameCount, 1u);
}

TEST_F(Av1DecoderTest, PayloadOfTwoUnitsShowsTheSecondPicture) {
    // The first record goes in beforehand because the joined payload continues the stream from its
    // second picture.
    ASSERT_FALSE(decodeIn(QRect(0, 0, 64, 48), streams_->records[0]).error);
    const Av1Result result =
        decodeIn(QRect(0, 0, 64, 48), streams_->records[1] + streams_->records[2]);
    ASSERT_FALSE(result.error);
    // Compared with frame 2, not frame 1: of two pictures in one payload the later one is what the
    // output holds.
    const auto error = compareWithSource(result.output, 64, streams_->frames[2], QRect(0, 0, 64, 48));
    EXPECT_LT(error.mean, kAv1MeanError);
}

TEST_F(Av1DecoderTest, OddSizedPicturesDecode) {
    if (!oddStreams_->skipReason.empty()) GTEST_SKIP() << oddStreams_->skipReason;
    for (std::size_t index = 0; index < oddStreams_->records.size(); ++index) {
        const Av1Result result = decodeIn(QRect(1, 1, 33, 17), oddStreams_->records[index]);
        ASSERT_FALSE(result.error);
        EXPECT_EQ(result.output.size(), 33 * 17 * 4);
        const auto error =
            compareWithSource(result.output, 33, oddStreams_->frames[index], QRect(0, 0, 33, 17));
        EXPECT_LT(error.mean, kAv1SmallPictureMeanError) << "frame " << index;
    }
}

TEST_F(Av1DecoderTest, PictureSmallerThanRectangleFillsItsCornerOnly) {
    const Av1Result result = decodeIn(QRect(0, 0, 80, 60), streams_->records[0]);
    ASSERT_FALSE(result.error);
    EXPECT_EQ(result.length, 80 * 60 * 4);
    EXPECT_LT(compareWithSource(result.output, 80, streams_->frames[0], QRect(0, 0, 64, 48)).mean,
              kAv1MeanError);
    // The two strips together cover all that the picture doesn't: columns 64 to 79 over the full
    // height, and rows 48 to 59 over the full width. They overlap in the bottom right corner.
    EXPECT_TRUE(testing::regionIsBlack(result.output, 80, QRect(64, 0, 16, 60)));
    EXPECT_TRUE(testing::regionIsBlack(result.output, 80, QRect(0, 48, 80, 12)));
}

TEST_F(Av1DecoderTest, PictureLargerThanRectangleIsCut) {
    const Av1Result result = decodeIn(QRect(0, 0, 40, 30), streams_->records[0]);
    ASSERT_FALSE(result.error);
    EXPECT_EQ(result.output.size(), 40 * 30 * 4);
    // The source is compared over its top left 40 × 30 pixels, so the picture has to be cut there
    // and not scaled down.
    EXPECT_LT(compareWithSource(result.output, 40, streams_->frames[0], QRect(0, 0, 40, 30)).mean,
              kAv1MeanError);
}

// One output buffer serves rectangle after rectangle: a picture that covers
// less than the one before leaves black where it does not reach, and a
// buffer still held (an image being drawn) is never written again.
TEST_F(Av1DecoderTest, ReusedOutputFollowsChangesOfPictureAndRectangle) {
    if (!oddStreams_->skipReason.empty()) GTEST_SKIP() << oddStreams_->skipReason;
    const QRect rect(0, 0, 40, 30);
    // The pointer is kept just as an address to compare and must not be read. The temporary result
    // is gone at the end of this statement, which leaves its buffer free for the next call.
    const char* firstBytes = decodeIn(rect, streams_->records[0]).output.constData();
    const Av1Result small = decodeIn(rect, oddStreams_->records[0]);
    ASSERT_FALSE(small.error);
    EXPECT_EQ(small.output.constData(), firstBytes);
    EXPECT_LT(compareWithSource(small.output, 40, oddStreams_->frames[0], QRect(0, 0, 33, 17)).mean,
              kAv1SmallPictureMeanError);
    EXPECT_TRUE(testing::regionIsBlack(small.output, 40, QRect(33, 0, 7, 30)));
    EXPECT_TRUE(testing::regionIsBlack(small.output, 40, QRect(0, 17, 40, 13)));

    // Copies the bytes. A plain QByteArray copy would share them with small.output and so would
    // change along with it, and the comparison below could not fail.
    const QByteArray shown(small.output.constData(), small.output.size());
    // The first rectangle has the size of the buffer still held, which makes reuse tempting; the
    // second needs a larger one. small stays alive through both rounds.
    for (const QRect& next : {rect, QRect(0, 0, 64, 48)}) {
        const Av1Result result = decodeIn(next, streams_->records[0]);
        ASSERT_FALSE(result.error);
        EXPECT_EQ(small.output, shown);
        EXPECT_LT(compareWithSource(result.output, next.width(), streams_->frames[0], next).mean, kAv1MeanError);
    }
}

TEST_F(Av1DecoderTest, SixteenBitRectangleGetsHalfThePicture) {
    testing::LogCapture log;
    const Av1Result result = decodeIn(QRect(0, 0, 64, 48), streams_->records[0], 16);
    ASSERT_FALSE(result.error);
    // The record counts 64 × 48 × 2 = 6144 bytes, but pixels are written with 4 bytes each. That
    // is room for 1536 pixels, or 24 rows of 64, hence the comparison over half the height.
    EXPECT_EQ(result.length, 64 * 48 * 2);
    EXPECT_LT(compareWithSource(result.output, 64, streams_->frames[0], QRect(0, 0, 64, 24)).mean,
              kAv1MeanError);
    bool overflowLogged = false;
    for (const auto& line : log.lines()) overflowLogged |= line.find("Buffer overflow detected") != std::string::npos;
    EXPECT_TRUE(overflowLogged);
}

TEST_F(Av1DecoderTest, BrokenPayloadsFailAndTheDecoderGoesOn) {
    const QByteArray& key = streams_->records[0];
    QByteArray flipped = key;
    flipped[0] = static_cast<char>(0x0A);  // no temporal delimiter first
    // The byte strings are given with their lengths because some contain zero bytes, at which a
    // length taken from the string itself would end.
    const struct {
        const char* name;
        QByteArray payload;
    } cases[] = {
        {"empty", QByteArray()},
        {"garbage", QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08", 8)},
        {"cut in half", key.left(key.size() / 2)},
        {"temporal delimiter only", QByteArray("\x12\x00", 2)},
        {"no temporal delimiter first", flipped},
        {"huge OBU size", QByteArray("\x12\x00\x32\xF0\xFF\xFF\xFF\x0F\x00", 9)},
    };
    for (const auto& entry : cases) {
        const Av1Result result = decodeIn(QRect(0, 0, 64, 48), entry.payload);
        EXPECT_TRUE(result.error) << entry.name;
        // Failed AV1 payloads leave the text empty, unlike H.264 ones, which report a reason in
        // it.
        EXPECT_TRUE(result.text.isEmpty()) << entry.name;
    }
    // An intact key picture after all the failures must decode as if they had not happened.
    const Av1Result result = decodeIn(QRect(0, 0, 64, 48), key);
    ASSERT_FALSE(result.error);
    EXPECT_LT(compareWithSource(result.output, 64, streams_->frames[0], QRect(0, 0, 64, 48)).mean,
              kAv1MeanError);
}

}  // namespace
}  // namespace lumikon
