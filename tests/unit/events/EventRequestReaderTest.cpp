// The event sink's request reading: what is taken, what is refused with which
// status, and that the bytes arriving one at a time give the same result as
// arriving at once.
#include "events/EventRequestReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantrel::events {
namespace {

using State = EventRequestReader::State;

// The caller gives whole chunks, each with its size line and line end, and whole trailer lines;
// the last chunk "0" and the closing blank line are added here. chunked("1\r\nx\r\n", "") thus
// ends in "1\r\nx\r\n0\r\n\r\n".
std::string chunked(const std::string& chunks, const std::string& trailer) {
    return "POST /eventsink HTTP/1.1\r\nContent-Type: application/soap+xml\r\nTransfer-Encoding: chunked\r\n\r\n" +
           chunks + "0\r\n" + trailer + "\r\n";
}

// "X: vvv...\r\n" of exactly `size` bytes.
std::string fieldLine(std::size_t size) { return "X: " + std::string(size - 5, 'v') + "\r\n"; }

// A code of 0 and an empty body stand for "not refused" and "not done", so a test row names only
// the values that matter to it.
struct Outcome {
    State state;
    int code = 0;
    std::string body{};
};

// Feeds pieces only while the reader asks for more, so bytes behind a refusal or a finished
// request are never handed over. The piece size must not be 0, or the position would never move;
// substr shortens the last piece to what is left.
Outcome readAll(const std::string& bytes, std::size_t piece, bool endInput) {
    EventRequestReader reader;
    for (std::size_t at = 0; at < bytes.size() && reader.state() == State::NeedMore; at += piece) {
        reader.feed(std::string_view(bytes).substr(at, piece));
    }
    if (endInput) reader.endOfInput();
    Outcome outcome{reader.state()};
    // The refusal and the request are each read only in the state that provides them.
    if (reader.state() == State::Refused) outcome.code = reader.refusal().code;
    if (reader.state() == State::Done) outcome.body = reader.request().body();
    return outcome;
}

TEST(EventRequestReaderTest, TakesOrRefusesTheSameWhateverThePieces) {
    // The line end closing the last chunk, the last-chunk line "0", the
    // trailer and its blank line share the header's bound.
    const std::size_t trailerRoom = kEventHeaderLimit - 7;
    struct Case {
        const char* name;
        std::string bytes;
        State state;
        int code = 0;
        std::string body{};
        bool endInput = false;
    };
    // Both 413 rows pass the body bound by a single byte. 1048577 is 1 MiB plus one and is refused
    // on the declared length, with no body sent. 0x80000 and 0x80001 add up to the same number,
    // and the second chunk is refused on its size line, before any of its data. Input that ends
    // after 3 of 9 body bytes is a 400, while input that ends before the first byte is no error
    // and leaves the reader waiting.
    const Case cases[] = {
        {.name = "content length",
         .bytes = "POST / HTTP/1.1\r\nContent-Length: 4\r\n\r\n<a/>",
         .state = State::Done,
         .body = "<a/>"},
        {.name = "chunks and a trailer",
         .bytes = chunked("2\r\n<a\r\n2;ext=1\r\n/>\r\n", "X-Sum: 1\r\n"),
         .state = State::Done,
         .body = "<a/>"},
        {.name = "trailer at the bound", .bytes = chunked("1\r\nx\r\n", fieldLine(trailerRoom)), .state = State::Done,
         .body = "x"},
        {.name = "trailer one past the bound", .bytes = chunked("1\r\nx\r\n", fieldLine(trailerRoom + 1)),
         .state = State::Refused, .code = 431},
        {.name = "trailer field of 65535 bytes", .bytes = chunked("1\r\nx\r\n", "X: " + std::string(65535, 'v') + "\r\n"),
         .state = State::Refused, .code = 431},
        {.name = "many trailer fields", .bytes = chunked("1\r\nx\r\n", [] {
             // 2000 fields of 6 bytes make 12000 bytes: each one is tiny, so this shows that the
             // bound counts the trailer as a whole and not field by field.
             std::string fields;
             for (int i = 0; i < 2000; ++i) fields += "X: v\r\n";
             return fields;
         }()),
         .state = State::Refused, .code = 431},
        {.name = "header past the bound", .bytes = "POST / HTTP/1.1\r\n" + fieldLine(kEventHeaderLimit) + "\r\n",
         .state = State::Refused, .code = 431},
        {.name = "chunk line past the bound", .bytes = "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n1;" +
                                                       std::string(kEventHeaderLimit, 'e'),
         .state = State::Refused, .code = 431},
        {.name = "declared body past the bound", .bytes = "POST / HTTP/1.1\r\nContent-Length: 1048577\r\n\r\n",
         .state = State::Refused, .code = 413},
        {.name = "chunks past the body bound",
         .bytes = chunked("80000\r\n" + std::string(0x80000, 'b') + "\r\n80001\r\n", ""),
         .state = State::Refused, .code = 413},
        {.name = "not HTTP", .bytes = "\x16\x03\x01\x02\x00\r\n\r\n", .state = State::Refused, .code = 400},
        {.name = "bad chunk size", .bytes = chunked("zz\r\n", ""), .state = State::Refused, .code = 400},
        {.name = "cut short", .bytes = "POST / HTTP/1.1\r\nContent-Length: 9\r\n\r\nabc", .state = State::Refused,
         .code = 400, .endInput = true},
        {.name = "nothing sent", .bytes = "", .state = State::NeedMore, .endInput = true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Everything at once, one byte at a time, and blocks of 4096. The added 1 keeps the first
        // size above zero for the row without bytes.
        for (std::size_t piece : {row.bytes.size() + 1, std::size_t{1}, std::size_t{4096}}) {
            SCOPED_TRACE("pieces of " + std::to_string(piece));
            const Outcome outcome = readAll(row.bytes, piece, row.endInput);
            EXPECT_EQ(outcome.state, row.state);
            EXPECT_EQ(outcome.code, row.code);
            EXPECT_EQ(outcome.body, row.body);
        }
    }
}

TEST(EventRequestReaderTest, KeepsItsResultAndIgnoresWhatFollows) {
    EventRequestReader reader;
    // A second request follows in the same bytes, and the reader still stops at the end of the
    // first. The body checked below is "x" alone, as Content-Length says.
    EXPECT_EQ(reader.feed("POST / HTTP/1.1\r\nContent-Length: 1\r\n\r\nxGET / HTTP/1.1\r\n\r\n"), State::Done);
    EXPECT_EQ(reader.feed("garbage"), State::Done);
    EXPECT_EQ(reader.endOfInput(), State::Done);
    EXPECT_EQ(reader.request().method_string(), "POST");
    EXPECT_EQ(reader.request().body(), "x");
}

// Requests one after the other on a connection, however the bytes arrive:
// each is read in turn, with what it lets the connection do next, and the
// one refused at the end stays refused.
TEST(EventRequestReaderTest, ReadsPipelinedRequestsInTurn) {
    const std::string bytes = "POST / HTTP/1.1\r\nContent-Length: 1\r\n\r\na"
                              "POST / HTTP/1.1\r\nConnection: close\r\nContent-Length: 1\r\n\r\nb" +
                              chunked("1\r\nc\r\n", "") +
                              "POST / HTTP/1.0\r\nContent-Length: 1\r\n\r\nd"
                              "POST / HTTP/1.0\r\nConnection: keep-alive\r\nContent-Length: 1\r\n\r\ne"
                              "\x16\x03\x01";
    // HTTP/1.1 keeps the connection open unless told to close, and HTTP/1.0 closes it unless told
    // to keep it alive; "b" and "e" are the two exceptions. The three bytes at the end start no
    // HTTP request and give the 400.
    const std::vector<std::string> expected = {"a open", "b close", "c open", "d close", "e open", "refused 400"};
    for (std::size_t piece : {bytes.size(), std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
        SCOPED_TRACE("pieces of " + std::to_string(piece));
        EventRequestReader reader;
        std::vector<std::string> seen;
        for (std::size_t at = 0; at < bytes.size() && reader.state() != State::Refused; at += piece) {
            // One piece can complete several requests, all five when everything comes at once, so
            // next() is called until it no longer reports Done. Body and keep-alive have to be
            // read before next(), which moves on to the following request.
            for (State state = reader.feed(std::string_view(bytes).substr(at, piece)); state == State::Done;
                 state = reader.next()) {
                seen.push_back(reader.request().body() + (reader.keepAlive() ? " open" : " close"));
            }
        }
        if (reader.state() == State::Refused) seen.push_back("refused " + std::to_string(reader.refusal().code));
        EXPECT_EQ(seen, expected);
        // The reader must not be left waiting in the middle of a request once all bytes were fed.
        EXPECT_FALSE(reader.started() && reader.state() == State::NeedMore);
    }
}

TEST(EventRequestReaderTest, NothingHeldAfterTheLastRequest) {
    EventRequestReader reader;
    EXPECT_EQ(reader.feed("POST / HTTP/1.1\r\nContent-Length: 1\r\n\r\nx"), State::Done);
    // With no bytes left over, next() goes back to waiting, and the reader counts as not started.
    EXPECT_EQ(reader.next(), State::NeedMore);
    // The sender may close now: that ends no request.
    EXPECT_FALSE(reader.started());
    // Compare the row "cut short" above, where the same call in the middle of a body gives a 400.
    EXPECT_EQ(reader.endOfInput(), State::NeedMore);
}

}  // namespace
}  // namespace vantrel::events
