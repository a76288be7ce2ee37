// The image file device: what each read-type command answers, the refusal
// of everything else, reads past the end, and a last partial block.
#include "platform/scsi/ScsiDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iterator>

#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace platform::scsi {
namespace {

// Sends raw SCSI command blocks to a device opened on a small image file and checks the status,
// data and sense bytes that come back. The fixture writes a fresh image for each test and keeps
// its bytes in image_, which serves as the expected content for reads and for the check that
// refused writes changed nothing. A separate test, without the fixture, covers the paths that
// openScsiDevice turns down and how it reports the reason.
class ScsiImageDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time from sharing one image.
        path_ = std::filesystem::temp_directory_path() / ("scsi-image-" + std::to_string(::getpid()) + ".img");
        // Three whole blocks and 100 bytes: four blocks, the last padded.
        image_.resize(3 * 512 + 100);
        for (std::size_t n = 0; n < image_.size(); ++n) {
            image_[n] = static_cast<std::uint8_t>(n * 7 + 1);
        }
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the device opens the file.
        std::ofstream(path_, std::ios::binary).write(reinterpret_cast<const char*>(image_.data()),
                                                    static_cast<std::streamsize>(image_.size()));
        ScsiDeviceOpenFailure failure;
        device_ = openScsiDevice(path_.string(), failure);
        // Prints both ways an open can fail, the error number and the refusal text. A failure here
        // also keeps the test body from using a null device_.
        ASSERT_TRUE(device_) << failure.errorCode << failure.refusal;
    }
    // The device is still held at this point and goes with the fixture afterwards; removing the
    // name of an open file is allowed on Linux.
    void TearDown() override { std::filesystem::remove(path_); }

    std::filesystem::path path_;
    std::vector<std::uint8_t> image_;
    std::unique_ptr<IScsiDevice> device_;
};

// Bytes not given stay zero, so a test writes a command only up to its last byte that matters. The
// copy does not check the length: a list longer than a Cdb would write past its end.
Cdb cdbOf(std::initializer_list<std::uint8_t> bytes)
{
    Cdb cdb{};
    std::copy(bytes.begin(), bytes.end(), cdb.begin());
    return cdb;
}

// The two capacity commands count differently. READ CAPACITY gives the number of the last block,
// 3, while READ FORMAT CAPACITIES gives the number of blocks, 4. Numbers are big-endian, so 0, 0,
// 2, 0 is a block length of 512.
TEST_F(ScsiImageDeviceTest, ReadTypeCommandsAnswerGoodWithTheirData)
{
    struct ScsiAnswerCase {
        const char* name;
        Cdb cdb;
        std::uint32_t length;
        // Only the leading bytes are compared, while expectedSize covers the whole answer: INQUIRY
        // returns 36 bytes, of which two are checked here.
        std::vector<std::uint8_t> expectedPrefix;
        std::size_t expectedSize;
    };
    const std::vector<ScsiAnswerCase> cases = {
        {"TEST UNIT READY", cdbOf({0x00}), 0, {}, 0},
        {"INQUIRY", cdbOf({0x12, 0, 0, 0, 36}), 36, {0x00, 0x80}, 36},
        {"INQUIRY cut to the allocation", cdbOf({0x12, 0, 0, 0, 5}), 5, {0x00, 0x80}, 5},
        {"READ CAPACITY(10): last block 3 of 512 bytes", cdbOf({0x25}), 8, {0, 0, 0, 3, 0, 0, 2, 0}, 8},
        {"READ CAPACITY(16)", cdbOf({0x9E, 0x10}), 32, {0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 2, 0}, 32},
        {"MODE SENSE(6): write protected", cdbOf({0x1A}), 4, {3, 0, 0x80, 0}, 4},
        {"REQUEST SENSE: no error", cdbOf({0x03}), 18, {0x70, 0, 0}, 18},
        {"PREVENT ALLOW MEDIUM REMOVAL", cdbOf({0x1E, 0, 0, 0, 1}), 0, {}, 0},
        {"READ FORMAT CAPACITIES", cdbOf({0x23}), 12, {0, 0, 0, 8, 0, 0, 0, 4, 2, 0, 2, 0}, 12},
    };
    for (const ScsiAnswerCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ScsiResult result = device_->execute(c.cdb, c.length);
        EXPECT_EQ(result.status, kStatusGood);
        // Has to be fatal, since std::equal below would read past the end of an answer shorter
        // than the prefix.
        ASSERT_EQ(result.data.size(), c.expectedSize);
        EXPECT_TRUE(std::equal(c.expectedPrefix.begin(), c.expectedPrefix.end(), result.data.begin()));
    }
}

// The three commands ask for the same two blocks through different layouts: the block number is in
// bytes 2-5, 2-5 and 2-9, and the count in bytes 7-8, 6-9 and 10-13. A field read at the wrong
// offset or width shows up in one of them.
TEST_F(ScsiImageDeviceTest, ReadsGiveTheImageAndZerosPastItsEnd)
{
    // READ(10), READ(12) and READ(16) of blocks 2..3: the last 412 bytes padding.
    for (const Cdb& cdb : {cdbOf({0x28, 0, 0, 0, 0, 2, 0, 0, 2}), cdbOf({0xA8, 0, 0, 0, 0, 2, 0, 0, 0, 2}),
                           cdbOf({0x88, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 2})}) {
        SCOPED_TRACE(static_cast<int>(cdb[0]));
        const ScsiResult result = device_->execute(cdb, 1024);
        ASSERT_EQ(result.status, kStatusGood);
        ASSERT_EQ(result.data.size(), 1024U);
        // Block 2 starts at byte 1024 of 1636, so the image supplies the first 612 bytes of the
        // answer. The other 412 of the 1024 must be zero, not left-over memory.
        EXPECT_TRUE(std::equal(image_.begin() + 1024, image_.end(), result.data.begin()));
        EXPECT_TRUE(std::all_of(result.data.begin() + 612, result.data.end(), [](std::uint8_t b) { return b == 0; }));
    }
    // Past the last block: ILLEGAL REQUEST, LBA out of range, no data.
    const ScsiResult past = device_->execute(cdbOf({0x28, 0, 0, 0, 0, 3, 0, 0, 2}), 1024);
    // This read covers blocks 3 and 4, and only block 3 exists. The whole command fails; the part
    // that could be read is not returned.
    EXPECT_EQ(past.status, kStatusCheckCondition);
    EXPECT_TRUE(past.data.empty());
    ASSERT_EQ(past.sense.size(), kSenseLength);
    // In fixed-format sense data byte 2 holds the sense key and byte 12 the additional sense code.
    EXPECT_EQ(past.sense[2], kSenseIllegalRequest);
    EXPECT_EQ(past.sense[12], kAscLbaOutOfRange);
}

// The last command has the same opcode as READ CAPACITY(16) but service action 0x11 instead of
// 0x10, so the device must look at the second byte as well before it answers.
TEST_F(ScsiImageDeviceTest, EveryCommandThatWritesIsRefusedAndTheImageStaysAsItWas)
{
    // WRITE(10), WRITE(6), FORMAT UNIT, SYNCHRONIZE CACHE, an unknown opcode,
    // and SERVICE ACTION IN with another action than READ CAPACITY(16).
    for (const Cdb& cdb : {cdbOf({0x2A, 0, 0, 0, 0, 0, 0, 0, 1}), cdbOf({0x0A, 0, 0, 0, 1}), cdbOf({0x04}),
                           cdbOf({0x35}), cdbOf({0xFF}), cdbOf({0x9E, 0x11})}) {
        SCOPED_TRACE(static_cast<int>(cdb[0]));
        const ScsiResult result = device_->execute(cdb, 512);
        EXPECT_EQ(result.status, kStatusCheckCondition);
        EXPECT_TRUE(result.data.empty());
        ASSERT_EQ(result.sense.size(), kSenseLength);
        // Response code 0x70 marks a current error in fixed format, which is what gives bytes 2
        // and 12 their meaning below.
        EXPECT_EQ(result.sense[0], 0x70);
        EXPECT_EQ(result.sense[2], kSenseIllegalRequest);
        EXPECT_EQ(result.sense[12], kAscInvalidOpcode);
    }
    // Reads the file directly rather than through the device, so the comparison shows what is
    // really on disk.
    std::ifstream in(path_, std::ios::binary);
    const std::vector<std::uint8_t> after{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(after, image_);
}

// A name that cannot be opened gives the system's error number; one that is
// neither a regular file nor a block device is refused with its kind, and
// never waited for (a FIFO without a writer would hold a blocking open).
TEST(ScsiDeviceOpenTest, OnlyARegularFileOrABlockDeviceIsOpened)
{
    const std::filesystem::path fifo =
        std::filesystem::temp_directory_path() / ("scsi-fifo-" + std::to_string(::getpid()));
    // A FIFO left by an earlier run with the same process id would make mkfifo fail with EEXIST.
    std::filesystem::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = std::filesystem::temp_directory_path().string();
    struct OpenFailureCase {
        const char* name;
        std::string path;
        // A failure is reported in one of two ways: a system error number with an empty refusal,
        // or a refusal text with error number 0.
        int errorCode;
        std::string refusal;
    };
    const OpenFailureCase cases[] = {
        {.name = "missing", .path = "/nonexistent/vantrel-image.iso", .errorCode = ENOENT, .refusal = ""},
        {.name = "a folder",
         .path = folder,
         .errorCode = 0,
         .refusal = folder + " is not a regular file or a block device (it is a folder)"},
        {.name = "a FIFO without a writer",
         .path = fifo.string(),
         .errorCode = 0,
         .refusal = fifo.string() + " is not a regular file or a block device (it is a FIFO)"},
        {.name = "a character device",
         .path = "/dev/null",
         .errorCode = 0,
         .refusal = "/dev/null is not a regular file or a block device (it is a character device)"},
    };
    for (const OpenFailureCase& row : cases) {
        SCOPED_TRACE(row.name);
        // Declared inside the loop so that the result of one row cannot show up in the next.
        ScsiDeviceOpenFailure failure;
        EXPECT_FALSE(openScsiDevice(row.path, failure));
        EXPECT_EQ(failure.errorCode, row.errorCode);
        EXPECT_EQ(failure.refusal, row.refusal);
    }
    std::filesystem::remove(fifo);
}

}  // namespace
}  // namespace platform::scsi
