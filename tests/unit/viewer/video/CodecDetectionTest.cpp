/*
 * Feeds short hand-written payloads to the codec detection and checks its answer, its log lines
 * and the codec it leaves for the process. detectCodecOf returns its verdict for one payload,
 * while the effect of detectCodec is read back through videoState(). H.264 has to be proven by its
 * parameter sets; what doesn't prove it counts as AV1.
 */
#include <gtest/gtest.h>

#include "VideoStreams.h"
#include "viewer/video/CodecDetection.h"

namespace lumikon {
namespace {

// Takes ints because values above 127, such as 0xCE, would be a narrowing error in a braced list
// of signed chars. Appending one char at a time keeps the zero bytes.
QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int value : values) out.append(static_cast<char>(value));
    return out;
}

struct DetectionCase {
    const char* name;
    QByteArray payload;
    VideoCodec codec;
};

// The low five bits of the byte after a start code give the NAL type: 0x67 and 0x27 both yield 7
// (SPS), 0x68 and 0x28 yield 8 (PPS). Both types must be found. In the case of ten bytes the PPS
// start code begins at index 6, too near the end to count.
TEST(CodecDetectionTest, TellsH264FromAv1) {
    const DetectionCase cases[] = {
        {"SPS and PPS, 4-byte start codes",
         bytes({0, 0, 0, 1, 0x67, 0x42, 0, 0, 0, 1, 0x68, 0xCE, 0x38}), VideoCodec::H264},
        {"SPS and PPS, 3-byte start codes", bytes({0, 0, 1, 0x27, 0x42, 0, 0, 1, 0x28, 0xCE}),
         VideoCodec::H264},
        {"SPS without PPS", bytes({0, 0, 0, 1, 0x67, 0x42, 0, 0, 0, 1, 0x65, 0x88, 0x84}),
         VideoCodec::AV1},
        {"PPS start code in the last four bytes", bytes({0, 0, 0, 1, 0x67, 0x42, 0, 0, 1, 0x68}),
         VideoCodec::AV1},
        {"temporal delimiter and sequence header", bytes({0x12, 0x00, 0x0A, 0x0B, 0, 0, 0}),
         VideoCodec::AV1},
        {"two bytes", bytes({0, 0}), VideoCodec::AV1},
        {"empty", QByteArray(), VideoCodec::AV1},
    };
    for (const auto& entry : cases) EXPECT_EQ(detectCodecOf(entry.payload), entry.codec) << entry.name;
}

bool contains(const std::string& line, const std::string& text) { return line.find(text) != std::string::npos; }

TEST(CodecDetectionTest, LogsWhatItSaw) {
    testing::LogCapture log;
    detectCodecOf(bytes({0, 0, 0, 1, 0x67, 0x42, 0, 0, 0, 1, 0x68, 0xCE, 0x38}));
    detectCodecOf(bytes({0x12, 0x00, 0x0A, 0x0B, 0, 0, 0}));
    detectCodecOf(bytes({1, 2}));
    const auto lines = log.lines();
    // Four lines come from the H.264 payload and one from each of the other two. The count is
    // asserted first because the checks below index up to 5.
    ASSERT_EQ(lines.size(), 6u);
    // The SPS's 4-byte start code is met again a byte later as a 3-byte one.
    EXPECT_TRUE(contains(lines[0], "INFO:  [detectCodec] H.264 SPS detected (NAL type=7)"));
    EXPECT_TRUE(contains(lines[1], "INFO:  [detectCodec] H.264 SPS detected (NAL type=7)"));
    EXPECT_TRUE(contains(lines[2], "INFO:  [detectCodec] H.264 PPS detected (NAL type=8)"));
    EXPECT_TRUE(contains(lines[3], "INFO:  [detectCodec] detected H.264 (SPS + PPS)"));
    EXPECT_TRUE(contains(lines[4], "INFO:  [detectCodec] detected AV1 (OBU sequence header)"));
    EXPECT_TRUE(contains(lines[5],
                         "INFO:  [detectCodec] no Annex\u2011B H.264 startcode AV1/VP9 is default"));
}

TEST(CodecDetectionTest, DetectCodecDecidesTheProcessCodec) {
    EXPECT_TRUE(detectCodec(bytes({0x12, 0x00, 0x0A, 0x0B, 0, 0, 0})));
    EXPECT_EQ(videoState().codec, VideoCodec::AV1);
}

}  // namespace
}  // namespace lumikon
