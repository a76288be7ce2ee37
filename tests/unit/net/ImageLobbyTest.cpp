// The image server's lobby verdict on a request line, fed whole and a byte
// at a time: only a line naming the image's path leaves the lobby, and a
// line that can no longer name it is refused before it ends.
#include "net/ImageLobby.h"

#include <gtest/gtest.h>

#include <string>

namespace pelk::net {
namespace {

TEST(ImageLobbyTest, OnlyALineNamingTheImageLeavesTheLobby)
{
    using enum RequestLineVerdict;
    struct Row {
        const char* name;
        std::string received;
        RequestLineVerdict verdict;
    };
    const std::string path = "/5e1f/disk%20one.iso";
    const Row rows[] = {
        {.name = "GET of the path", .received = "GET " + path + " HTTP/1.1\r\n", .verdict = namesImage},
        {.name = "HEAD with a head behind it", .received = "HEAD " + path + " HTTP/1.0\r\nRange: bytes=0-1\r\n\r\n",
         .verdict = namesImage},
        {.name = "another method: the head's answer says 405", .received = "PUT " + path + " HTTP/1.1\r\n",
         .verdict = namesImage},
        {.name = "the line not ended yet", .received = "GET " + path + " HTTP/1.1\r", .verdict = incomplete},
        {.name = "a part of the path", .received = "GET /5e1f/di", .verdict = incomplete},
        {.name = "the name without the secret", .received = "GET /disk%20one.iso HTTP/1.1\r\n", .verdict = refused},
        {.name = "another secret, before the line ends", .received = "GET /5e1e", .verdict = refused},
        {.name = "the path and more, before the line ends", .received = "GET " + path + "x", .verdict = refused},
        {.name = "the path in absolute form", .received = "GET http://h" + path + " HTTP/1.1\r\n", .verdict = refused},
        {.name = "no version", .received = "GET " + path + "\r\n", .verdict = refused},
        {.name = "another version", .received = "GET " + path + " HTTP/2", .verdict = refused},
        {.name = "a word behind the version", .received = "GET " + path + " HTTP/1.1 x\r\n", .verdict = refused},
        {.name = "a method longer than any", .received = std::string(17, 'G'), .verdict = refused},
        {.name = "a TLS client hello", .received = std::string("\x16\x03\x01\x02\x00", 5), .verdict = refused},
        {.name = "a blank line", .received = "\r\n", .verdict = refused},
        {.name = "a blank before the method", .received = " GET", .verdict = refused},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(judgeRequestLine(row.received, path), row.verdict);
        // A byte at a time: undecided until the verdict comes, then the same.
        RequestLineVerdict seen = incomplete;
        for (std::size_t n = 1; n <= row.received.size() && seen == incomplete; ++n) {
            seen = judgeRequestLine(std::string_view(row.received).substr(0, n), path);
        }
        EXPECT_EQ(seen, row.verdict);
    }
}

}  // namespace
}  // namespace pelk::net
