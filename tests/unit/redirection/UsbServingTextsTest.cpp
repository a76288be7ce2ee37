// The verbose dump of a served request, line by line and as a session
// writes it, and the message of a device that cannot be opened.
#include "redirection/UsbServingTexts.h"

#include "redirection/USBRedirectionSession.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

// Opcode 0x28 belongs to a ten-byte command, yet the marker bytes 0xab at index 10 and 0xff at
// index 15 must show up too: the dump doesn't shorten the CDB by opcode. The length is printed in
// decimal, the bytes as two lower-case hex digits.
TEST(UsbServingTextsTest, RequestDumpGivesLengthAndAllSixteenCdbBytes)
{
    ScsiRequest request;
    request.cdb = {0x28, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0xab, 0, 0, 0, 0, 0xff};
    request.dataLength = 1024;
    EXPECT_EQ(scsiRequestDump(request),
              "\nRequest Length:1024\nCDB Rev :\n"
              "28 00 00 00 01 00 00 00 02 00 ab 00 00 00 00 ff  \n");
}

TEST(UsbServingTextsTest, ResultDumpShowsStatusLengthsAndTheResponseBytes)
{
    struct ResultDumpCase {
        const char* name;
        platform::scsi::ScsiResult result;
        std::string expected;
    };
    // Each byte is followed by a space, and one more space ends the line. So a line with data ends
    // in two spaces and an empty one holds a single space. The last row gives 30 bytes of sense
    // but expects 18, the length the reply really carries.
    const ResultDumpCase cases[] = {
        {.name = "data and no sense",
         .result = {.status = 0, .data = {0x00, 0x80, 0x05, 0x1f}, .sense = {}},
         .expected = "ScsiStatus:0\nResponse Length:4\nResponse buffer :\n00 80 05 1f  \nsense Length:0\n"},
        {.name = "no data: the buffer line is still there",
         .result = {.status = 0, .data = {}, .sense = {}},
         .expected = "ScsiStatus:0\nResponse Length:0\nResponse buffer :\n \nsense Length:0\n"},
        {.name = "check condition with its sense",
         .result = platform::scsi::illegalRequest(platform::scsi::kAscInvalidOpcode),
         .expected = "ScsiStatus:2\nResponse Length:0\nResponse buffer :\n \nsense Length:18\n"},
        {.name = "sense past its area counts as sent",
         .result = {.status = 2, .data = {0xfe}, .sense = std::vector<std::uint8_t>(30, 0x70)},
         .expected = "ScsiStatus:2\nResponse Length:1\nResponse buffer :\nfe  \nsense Length:18\n"},
    };
    for (const ResultDumpCase& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(scsiResultDump(row.result), row.expected);
    }
}

TEST(UsbServingTextsTest, DeviceOpenFailureNamesThePathAndTheErrorNumber)
{
    EXPECT_EQ(deviceOpenFailureText("/dev/sdz", 2), "Error: Could not open device: /dev/sdz\nSystem error code: 2\n");
}

// Answers every command with the same few bytes.
class FixedAnswerDevice final : public platform::scsi::IScsiDevice {
public:
    platform::scsi::ScsiResult execute(const platform::scsi::Cdb&, std::uint32_t) override
    {
        return {.status = 0, .data = {0x12, 0x34, 0xab}, .sense = {}};
    }
    // No capacity is needed, as the dump test sends only an INQUIRY.
    std::uint64_t sizeBytes() const override { return 0; }
};

TEST(UsbServingTextsTest, AVerboseSessionDumpsEachRequestWithItsResponseBytes)
{
    USBRedirectionSessionOptions options;
    options.verbose = true;
    // The session takes ownership of the device, and the test feeds it through OnRead directly,
    // with a default SSHConf.
    USBRedirectionSession session(SSHConf{}, std::make_unique<FixedAnswerDevice>(), options);
    // INQUIRY for 3 bytes, the data length little-endian after the 16 CDB bytes.
    const std::uint8_t request[kScsiRequestSize] = {0x12, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0};
    // Capturing has to start before OnRead, since the dump is written to stdout during that call.
    // GetCapturedStdout ends the capture and hands back the text.
    testing::internal::CaptureStdout();
    // All 20 bytes arrive in one call, so the request is complete at once: its dump comes first,
    // then the result's.
    session.OnRead(request, sizeof request);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\nRequest Length:3\nCDB Rev :\n12 00 00 00 03 00 00 00 00 00 00 00 00 00 00 00  \n"
              "ScsiStatus:0\nResponse Length:3\nResponse buffer :\n12 34 ab  \nsense Length:0\n");
}

}  // namespace
}  // namespace vantrel
