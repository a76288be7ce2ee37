// The image server's answer to the Range header of a request: one range of
// the bytes unit as RFC 9110 writes it is served; anything else its grammar
// does not allow, several ranges, or bytes past the image are refused with
// 416; another unit is ignored. No answer names a byte outside the image.
#include "net/ImageRequest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace pelk::net {
namespace {

// Drives answerImageRequest with complete GET requests for one fixed path and image size, and
// checks the reply it returns without a socket or a real image. A table covers the Range header:
// each row's header lines are wrapped into a request, then the status, the body flag, the byte
// window and, for a partial answer, the Content-Range line are compared. A separate test puts the
// range line behind the blank line that ends the head.
constexpr const char* kPath = "/images/disk.iso";
// The expected numbers in the rows are worked out from this size, and the Content-Range check
// spells it out as "/1000", so a change here means changing those too.
constexpr std::uint64_t kSize = 1000;

// "HTTP/1.1 " takes nine characters, so the three digits of the status start at index 9. A head
// shorter than that makes substr throw.
std::string statusOf(const ImageReply& reply) { return reply.head.substr(9, 3); }

TEST(ImageRequestTest, RangeHeaders)
{
    struct Row {
        const char* name;
        std::string fields;  // header lines of the request, each ending in CRLF
        const char* status;
        // Offset of the first byte served. The default fits rows that start at the image's
        // beginning, such as the suffix of 5000, which is longer than the image and so yields all
        // 1000 bytes from 0.
        std::uint64_t first = 0;
        // A number of bytes, not a last position: "10-19" includes both ends and gives 10. Refused
        // rows leave it out, as it is not compared for them.
        std::uint64_t count = 0;
    };
    // Ends beyond the image are cut to its last byte, 999: "900-5000" leaves 100 bytes, and a last
    // position too big for 64 bits still gives 999 bytes from 1.
    const Row rows[] = {
        {.name = "no range", .fields = "", .status = "200", .count = kSize},
        {.name = "first and last", .fields = "Range: bytes=10-19\r\n", .status = "206", .first = 10, .count = 10},
        {.name = "from a position", .fields = "Range: bytes=990-\r\n", .status = "206", .first = 990, .count = 10},
        {.name = "suffix", .fields = "Range: bytes=-5\r\n", .status = "206", .first = 995, .count = 5},
        {.name = "suffix past the start", .fields = "Range: bytes=-5000\r\n", .status = "206", .count = kSize},
        {.name = "last past the end", .fields = "Range: bytes=900-5000\r\n", .status = "206", .first = 900, .count = 100},
        {.name = "huge last", .fields = "Range: bytes=1-99999999999999999999999\r\n", .status = "206", .first = 1,
         .count = kSize - 1},
        {.name = "unit in capitals, blanks around", .fields = "RANGE:\t BYTES=1-2 \r\n", .status = "206", .first = 1,
         .count = 2},
        {.name = "empty list elements", .fields = "Range: bytes=, 3-4 ,\r\n", .status = "206", .first = 3, .count = 2},
        {.name = "another unit is ignored", .fields = "Range: items=1-2\r\n", .status = "200", .count = kSize},
        {.name = "hexadecimal", .fields = "Range: bytes=0x10-0x20\r\n", .status = "416"},
        {.name = "plus sign", .fields = "Range: bytes=+1-2\r\n", .status = "416"},
        {.name = "minus sign", .fields = "Range: bytes=1--2\r\n", .status = "416"},
        {.name = "NUL after the range", .fields = std::string("Range: bytes=1-2\0\r\n", 20), .status = "416"},
        {.name = "blank inside", .fields = "Range: bytes=1 -2\r\n", .status = "416"},
        {.name = "blank before the unit's equals", .fields = "Range: bytes =1-2\r\n", .status = "416"},
        {.name = "no unit", .fields = "Range: =1-2\r\n", .status = "416"},
        {.name = "no equals", .fields = "Range: bytes 1-2\r\n", .status = "416"},
        {.name = "no dash", .fields = "Range: bytes=12\r\n", .status = "416"},
        {.name = "only a dash", .fields = "Range: bytes=-\r\n", .status = "416"},
        {.name = "empty set", .fields = "Range: bytes=\r\n", .status = "416"},
        {.name = "empty value", .fields = "Range:\r\n", .status = "416"},
        {.name = "last before first", .fields = "Range: bytes=20-10\r\n", .status = "416"},
        {.name = "first past the end", .fields = "Range: bytes=1000-\r\n", .status = "416"},
        {.name = "suffix of nothing", .fields = "Range: bytes=-0\r\n", .status = "416"},
        {.name = "several ranges", .fields = "Range: bytes=1-2,5-6\r\n", .status = "416"},
        {.name = "two Range fields", .fields = "Range: bytes=1-2\r\nRange: bytes=1-2\r\n", .status = "416"},
        {.name = "a decimal fraction", .fields = "Range: bytes=1.5-2\r\n", .status = "416"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The first literal is made a std::string because two plain character pointers cannot be
        // added. The closing CRLF is the blank line that ends the head, also when a row adds no
        // fields.
        const ImageReply reply =
            answerImageRequest(std::string("GET ") + kPath + " HTTP/1.1\r\nHost: x\r\n" + row.fields + "\r\n", kPath,
                               kSize);
        EXPECT_EQ(statusOf(reply), row.status);
        // The std::string makes this compare text; two character pointers would compare addresses.
        EXPECT_EQ(reply.body, row.status != std::string("416"));
        if (reply.body) {
            EXPECT_EQ(reply.first, row.first);
            EXPECT_EQ(reply.count, row.count);
        }
        if (row.status == std::string("206")) {
            // Content-Range names the last byte inclusively, hence the minus one: first 900 and
            // count 100 must read "bytes 900-999/1000".
            EXPECT_NE(reply.head.find("Content-Range: bytes " + std::to_string(row.first) + "-" +
                                      std::to_string(row.first + row.count - 1) + "/1000\r\n"),
                      std::string::npos)
                << reply.head;
        }
    }
}

TEST(ImageRequestTest, ARangeLineAfterTheHeadIsNoHeader)
{
    // The hexadecimal range is one the table expects to be refused with 416, so a 200 with the
    // full count shows the line was not read as a header. A valid range would prove less clearly
    // which rule applied.
    const ImageReply reply =
        answerImageRequest(std::string("GET ") + kPath + " HTTP/1.1\r\n\r\nRange: bytes=0x10-0x20\r\n", kPath, kSize);
    EXPECT_EQ(statusOf(reply), "200");
    EXPECT_EQ(reply.count, kSize);
}

}  // namespace
}  // namespace pelk::net
