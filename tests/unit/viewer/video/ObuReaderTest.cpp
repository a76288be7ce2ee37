/*
 * Feeds short hand-built AV1 byte streams to the OBU reader and checks what it accepts, counts and
 * hands out. openInput makes a counting pass over the whole stream and fills the info, after which
 * input_read returns one temporal unit per call, starting again from the first. Broken input can
 * therefore be refused at either of two points, and the table of broken streams records which. The
 * memory stream and the probe are tested directly on raw buffers.
 */
#include <gtest/gtest.h>

#include <vector>

#include "viewer/video/ObuReader.h"

namespace lumikon {
namespace {

using Bytes = std::vector<std::uint8_t>;

// OBU header bytes: type in bits 3 to 6, the size field flag in bit 1.
constexpr std::uint8_t kTemporalDelimiter = 0x12;
constexpr std::uint8_t kSequenceHeader = 0x0A;
constexpr std::uint8_t kFrame = 0x32;
constexpr std::uint8_t kTileGroup = 0x22;

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Each OBU is a header byte, a size and then the body, so this unit is an empty delimiter, a
// two-byte sequence header and a one-byte frame.
const Bytes kUnitOne = {kTemporalDelimiter, 0, kSequenceHeader, 2, 0xAA, 0xBB, kFrame, 1, 0xCC};
// A frame OBU with the extension byte and a two-byte size (3 = 0x83 0x00).
const Bytes kUnitTwo = {kTemporalDelimiter, 0, kFrame | 0x04, 0x08, 0x83, 0x00, 1, 2, 3};

TEST(MemoryStreamTest, ReadsWholeItemsAndClampsSeeks) {
    const Bytes data = {1, 2, 3, 4, 5};
    MemoryStream stream(data.data(), data.size());
    std::uint8_t buffer[8] = {};
    EXPECT_EQ(stream.read(buffer, 2, 1), 1u);
    // The read returns whole items only, yet the odd byte is still copied and consumed: 3, 4, 5
    // land in the buffer, the count is 1 and the stream is at its end.
    EXPECT_EQ(stream.read(buffer, 2, 4), 1u);  // three bytes left: one whole item of two
    EXPECT_TRUE(stream.atEnd());
    EXPECT_EQ(buffer[2], 5);
    EXPECT_EQ(stream.seek(-2, MemoryStream::End), 0);
    EXPECT_EQ(stream.position(), 3u);
    // A target past the end is clamped, so 3 + 100 becomes 5. A target before the start is an
    // error instead: 5 - 6 is refused with -1, as is the unknown origin 3.
    EXPECT_EQ(stream.seek(100, MemoryStream::Current), 0);
    EXPECT_EQ(stream.position(), 5u);
    EXPECT_EQ(stream.seek(0, 3), -1);
    EXPECT_EQ(stream.seek(-6, MemoryStream::End), -1);
}

TEST(ObuReaderTest, HandsOutOneTemporalUnitAtATime) {
    const Bytes stream = concat({kUnitOne, kUnitTwo});
    InputContext input;
    ObuInputInfo info;
    ASSERT_EQ(openInput(input, "section5", stream.data(), stream.size(), info), 0);
    EXPECT_EQ(info.frameCount, 2u);
    EXPECT_EQ(info.frameRate[0], 25u);
    EXPECT_EQ(info.timeBase[0], 25u);
    for (const Bytes& unit : {kUnitOne, kUnitTwo}) {
        Dav1dData data{};
        ASSERT_EQ(input_read(*input, data), 0);
        EXPECT_EQ(Bytes(data.data, data.data + data.sz), unit);
        // A successful read leaves a reference in data, which the caller has to drop before the
        // next round.
        dav1d_data_unref(&data);
    }
    Dav1dData data{};
    EXPECT_EQ(input_read(*input, data), -1);
}

TEST(ObuReaderTest, UnknownDemuxerIsRefused) {
    InputContext input;
    ObuInputInfo info;
    EXPECT_EQ(openInput(input, "ivf", kUnitOne.data(), kUnitOne.size(), info), -123);
    EXPECT_FALSE(input);
}

struct BrokenStreamCase {
    const char* name;
    Bytes stream;
    bool opens;  // the counting pass accepts it; the unit is refused on reading
};

TEST(ObuReaderTest, BrokenStreamsAreRefused) {
    // Rows that fail to open break the header or size parsing itself. 0x30 has bit 1 clear, and
    // 0x80 0x80 0x80 0x80 0x10 encodes 0x10 << 28, which is 2^32 and one more than 32 bits hold.
    // Rows that do open have readable headers but no complete unit to hand out; 0xF0 0xFF 0xFF
    // 0xFF 0x0F is 0xFFFFFFF0, which still fits in 32 bits.
    const BrokenStreamCase cases[] = {
        {"OBU without a size field", {kTemporalDelimiter, 0, 0x30, 1}, false},
        {"size of nine LEB128 bytes", {kTemporalDelimiter, 0, kFrame, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01}, false},
        {"size above 32 bits", {kTemporalDelimiter, 0, kFrame, 0x80, 0x80, 0x80, 0x80, 0x10}, false},
        {"extension byte missing", {kTemporalDelimiter, 0, kFrame | 0x04}, false},
        {"first OBU not a temporal delimiter", {kFrame, 1, 0xCC}, true},
        {"OBU longer than the payload", {kTemporalDelimiter, 0, kFrame, 0xF0, 0xFF, 0xFF, 0xFF, 0x0F, 1, 2}, true},
        {"frame cut short", {kTemporalDelimiter, 0, kFrame, 4, 1, 2}, true},
        {"empty", {}, true},
    };
    for (const auto& entry : cases) {
        InputContext input;
        ObuInputInfo info;
        const int opened = openInput(input, "section5", entry.stream.data(), entry.stream.size(), info);
        if (!entry.opens) {
            EXPECT_EQ(opened, -1) << entry.name;
            continue;
        }
        ASSERT_EQ(opened, 0) << entry.name;
        Dav1dData data{};
        EXPECT_EQ(input_read(*input, data), -1) << entry.name;
        // A refused read leaves data empty, so there is nothing to unref on this path.
        EXPECT_EQ(data.sz, 0u) << entry.name;
    }
}

TEST(ObuReaderTest, ProbeWantsASequenceHeaderBeforeTheFirstFrame) {
    const Bytes tail = {kTileGroup, 0};
    // The answer is 1 once a sequence header has been seen with no frame data before it, even if
    // the window stops right there. The last row begins with an H.264 start code, not with a
    // temporal delimiter.
    struct {
        const char* name;
        Bytes window;
        int answer;
    } cases[] = {
        {"sequence header, then frame", kUnitOne, 1},
        {"frame without sequence header", {kTemporalDelimiter, 0, kFrame, 1, 0}, 0},
        {"temporal delimiter with a body", {kTemporalDelimiter, 1, 0, kSequenceHeader, 0}, 0},
        {"tile group", concat({{kTemporalDelimiter, 0, kSequenceHeader, 0}, tail}), 0},
        {"window ends after the sequence header", {kTemporalDelimiter, 0, kSequenceHeader, 0}, 1},
        {"not an OBU stream", {0, 0, 0, 1, 0x67}, 0},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(probeObuStream(entry.window.data(), entry.window.size()), entry.answer) << entry.name;
    }
    InputContext input;
    ObuInputInfo info;
    EXPECT_EQ(openInput(input, "", kUnitOne.data(), kUnitOne.size(), info), 0);
    // The count is of temporal units, not OBUs: kUnitOne holds three OBUs but one delimiter.
    EXPECT_EQ(info.frameCount, 1u);
}

}  // namespace
}  // namespace lumikon
