// The image server's lobby verdict on a request line, fed whole and a byte
// at a time: only a line naming the image's path leaves the lobby, and no
// verdict comes before the line ends (or reaches the limit), so that none
// tells how much of the secret a part of a line matched.
#include "net/ImageLobby.h"

#include <gtest/gtest.h>

#include <string>

namespace pelk::net {
namespace {

// How many bytes of `received` the verdict waits for: up to its first CRLF,
// or the limit when no line end comes before it.
std::size_t decisiveLength(const std::string& received, const std::string& path)
{
    const std::size_t end = received.find("\r\n");
    const std::size_t limit = requestLineLimit(path);
    return end == std::string::npos || end + 2 > limit ? std::min(limit, received.size()) : end + 2;
}

TEST(ImageLobbyTest, OnlyALineNamingTheImageLeavesTheLobbyAndOnlyOnceItEnds)
{
    using enum RequestLineVerdict;
    struct Row {
        const char* name;
        std::string received;
        RequestLineVerdict verdict;
    };
    const std::string secret = "5e1f0a9c";
    const std::string path = "/" + secret + "/disk%20one.iso";
    const std::string tooLong(requestLineLimit(path), 'G');
    const Row rows[] = {
        {.name = "GET of the path", .received = "GET " + path + " HTTP/1.1\r\n", .verdict = namesImage},
        {.name = "HEAD with a head behind it", .received = "HEAD " + path + " HTTP/1.0\r\nRange: bytes=0-1\r\n\r\n",
         .verdict = namesImage},
        {.name = "another method: the head's answer says 405", .received = "PUT " + path + " HTTP/1.1\r\n",
         .verdict = namesImage},
        {.name = "the line not ended yet", .received = "GET " + path + " HTTP/1.1\r", .verdict = incomplete},
        {.name = "a part of the path", .received = "GET /5e1f/di", .verdict = incomplete},
        {.name = "another secret, the line not ended", .received = "GET /5e1e", .verdict = incomplete},
        {.name = "the path and more, the line not ended", .received = "GET " + path + "x", .verdict = incomplete},
        {.name = "a TLS client hello", .received = std::string("\x16\x03\x01\x02\x00", 5), .verdict = incomplete},
        {.name = "the name without the secret", .received = "GET /disk%20one.iso HTTP/1.1\r\n", .verdict = refused},
        {.name = "another secret", .received = "GET /5e1e" + path.substr(5) + " HTTP/1.1\r\n", .verdict = refused},
        {.name = "the secret alone", .received = "GET /" + secret + " HTTP/1.1\r\n", .verdict = refused},
        {.name = "the path and more", .received = "GET " + path + "x HTTP/1.1\r\n", .verdict = refused},
        {.name = "the path in absolute form", .received = "GET http://h" + path + " HTTP/1.1\r\n", .verdict = refused},
        {.name = "no version", .received = "GET " + path + "\r\n", .verdict = refused},
        {.name = "another version", .received = "GET " + path + " HTTP/2\r\n", .verdict = refused},
        {.name = "a word behind the version", .received = "GET " + path + " HTTP/1.1 x\r\n", .verdict = refused},
        {.name = "a method longer than any", .received = std::string(17, 'G') + " " + path + " HTTP/1.1\r\n",
         .verdict = refused},
        {.name = "a blank line", .received = "\r\n", .verdict = refused},
        {.name = "a blank before the method", .received = " GET " + path + " HTTP/1.1\r\n", .verdict = refused},
        {.name = "no line end up to the limit", .received = tooLong, .verdict = refused},
        {.name = "a line end past the limit", .received = tooLong + "\r\n", .verdict = refused},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(judgeRequestLine(row.received, path), row.verdict);
        // A byte at a time: undecided up to the line's end (or the limit),
        // whatever the bytes hold, then the verdict on them whole.
        const std::size_t decisive = decisiveLength(row.received, path);
        for (std::size_t n = 0; n < decisive; ++n) {
            ASSERT_EQ(judgeRequestLine(std::string_view(row.received).substr(0, n), path), incomplete) << n;
        }
        EXPECT_EQ(judgeRequestLine(std::string_view(row.received).substr(0, decisive), path), row.verdict);
    }
}

}  // namespace
}  // namespace pelk::net
