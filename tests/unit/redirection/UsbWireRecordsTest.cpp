// The USB redirection wire records: requests cut from a stream however it is
// chunked, the reply layout, and the bounds put on what the peer asks for.
#include "redirection/UsbWireRecords.h"

#include <gtest/gtest.h>

#include <vector>

namespace vantrel {
namespace {

using platform::scsi::Cdb;
using platform::scsi::ScsiResult;

std::vector<std::uint8_t> requestBytes(std::uint8_t opcode, std::uint32_t length)
{
    std::vector<std::uint8_t> bytes(20, 0);
    bytes[0] = opcode;
    bytes[15] = 0xEE;  // beyond any CDB's own length, kept as sent
    bytes[16] = static_cast<std::uint8_t>(length);
    bytes[17] = static_cast<std::uint8_t>(length >> 8);
    bytes[18] = static_cast<std::uint8_t>(length >> 16);
    bytes[19] = static_cast<std::uint8_t>(length >> 24);
    return bytes;
}

// Answers every command with its opcode repeated over the asked length.
class EchoOpcodeDevice : public platform::scsi::IScsiDevice {
public:
    ScsiResult execute(const Cdb& cdb, std::uint32_t length) override
    {
        ++calls;
        ScsiResult result;
        result.data.assign(length + 3, cdb[0]);  // more than asked: cut by the server
        return result;
    }
    std::uint64_t sizeBytes() const override { return 0; }
    int calls = 0;
};

TEST(UsbWireRecordsTest, RequestsAreCutFromAnyChunking)
{
    ScsiRequestCutter cutter;
    const std::vector<std::uint8_t> first = requestBytes(0x28, 0x01020304);
    cutter.append(first.data(), 7);
    EXPECT_FALSE(cutter.next());
    cutter.append(first.data() + 7, 13);
    const auto request = cutter.next();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->cdb[0], 0x28);
    EXPECT_EQ(request->cdb[15], 0xEE);
    EXPECT_EQ(request->dataLength, 0x01020304U);
    EXPECT_FALSE(cutter.next());

    // Two and a half requests in one chunk: two now, the third once it is whole.
    std::vector<std::uint8_t> chunk = requestBytes(0x00, 0);
    const std::vector<std::uint8_t> second = requestBytes(0x12, 36);
    const std::vector<std::uint8_t> third = requestBytes(0x25, 8);
    chunk.insert(chunk.end(), second.begin(), second.end());
    chunk.insert(chunk.end(), third.begin(), third.begin() + 10);
    cutter.append(chunk.data(), chunk.size());
    EXPECT_EQ(cutter.next()->cdb[0], 0x00);
    EXPECT_EQ(cutter.next()->dataLength, 36U);
    EXPECT_FALSE(cutter.next());
    EXPECT_EQ(cutter.pending(), 10U);
    cutter.append(third.data() + 10, 10);
    EXPECT_EQ(cutter.next()->cdb[0], 0x25);
    EXPECT_EQ(cutter.pending(), 0U);
}

TEST(UsbWireRecordsTest, ReplyIsStatusDataAndSenseEachLengthPrefixed)
{
    ScsiResult result;
    result.status = 2;
    result.data = {0xAA, 0xBB};
    result.sense.assign(20, 0x55);  // cut to the 18 bytes of fixed sense
    const std::vector<std::uint8_t> reply = encodeScsiReply(result);
    std::vector<std::uint8_t> expected = {2, 0, 0, 0, 2, 0, 0, 0, 0xAA, 0xBB, 18, 0, 0, 0};
    expected.insert(expected.end(), 18, 0x55);
    EXPECT_EQ(reply, expected);
    EXPECT_EQ(encodeScsiReply({}), (std::vector<std::uint8_t>(12, 0)));
}

TEST(UsbWireRecordsTest, ThePeersLengthNeverSizesMoreThanTheCap)
{
    EchoOpcodeDevice device;
    ScsiRequest request;
    request.cdb[0] = 0x28;
    request.dataLength = 512;
    ScsiResult served = serveScsiRequest(device, request);
    EXPECT_EQ(served.data.size(), 512U) << "never more data than asked for";

    request.dataLength = kMaxScsiTransfer + 1;
    served = serveScsiRequest(device, request);
    EXPECT_EQ(device.calls, 1) << "an oversized request never reaches the device";
    EXPECT_EQ(served.status, platform::scsi::kStatusCheckCondition);
    EXPECT_TRUE(served.data.empty());
    ASSERT_EQ(served.sense.size(), platform::scsi::kSenseLength);
    EXPECT_EQ(served.sense[2], platform::scsi::kSenseIllegalRequest);

    request.dataLength = 0xFFFFFFFFu;
    EXPECT_EQ(serveScsiRequest(device, request).status, platform::scsi::kStatusCheckCondition);
}

}  // namespace
}  // namespace vantrel
