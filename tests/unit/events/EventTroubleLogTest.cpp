// The event sink's log of refused requests under a flood: the first few of
// each sender a minute in full, then counts once the minute has passed; the
// minutes go by on a test clock.
#include "events/EventTroubleLog.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <string>
#include <vector>

namespace vantrel::events {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

std::uint32_t address(const char* text) {
    in_addr parsed{};
    EXPECT_EQ(::inet_pton(AF_INET, text, &parsed), 1);
    return ntohl(parsed.s_addr);
}

std::string refusal(const char* from, int n) {
    return std::string("eventsink: request from ") + from + " refused: 400 Bad Request (" + std::to_string(n) + ")\n";
}

// Every line written for `count` refusals from `from`, numbered from `first`.
Lines flood(EventTroubleLog& log, const char* from, int count, int first = 0) {
    Lines written;
    for (int n = first; n < first + count; ++n) {
        for (std::string& line : log.note(address(from), refusal(from, n))) written.push_back(std::move(line));
    }
    return written;
}

const std::string kNotice = "eventsink: more refused or failed requests from 192.0.2.7 are counted, not shown, "
                            "until a minute has passed\n";

TEST(EventTroubleLogTest, AFloodShowsItsFirstRefusalsAndThenACountAMinute) {
    platform::FakeClock clock;
    EventTroubleLog log(&clock);
    const Lines first = flood(log, "192.0.2.7", 15542);
    EXPECT_EQ(first, (Lines{refusal("192.0.2.7", 0), refusal("192.0.2.7", 1), refusal("192.0.2.7", 2),
                            refusal("192.0.2.7", 3), refusal("192.0.2.7", 4), kNotice}));
    EXPECT_EQ(log.due(false), Lines{}) << "the minute has not passed";

    clock.sleepFor(60s);
    EXPECT_EQ(log.due(false), Lines{"eventsink: 15537 more requests from 192.0.2.7 refused or failed in the last minute\n"});
    EXPECT_EQ(log.due(false), Lines{}) << "told once";

    // The next minute starts afresh: its first refusals in full again.
    const Lines next = flood(log, "192.0.2.7", 7, 15542);
    ASSERT_EQ(next.size(), 6u);
    EXPECT_EQ(next.front(), refusal("192.0.2.7", 15542));
    clock.sleepFor(61s);
    // A refusal after the minute brings the last minute's count first.
    EXPECT_EQ(flood(log, "192.0.2.7", 1, 15549),
              (Lines{"eventsink: 2 more requests from 192.0.2.7 refused or failed in the last minute\n",
                     refusal("192.0.2.7", 15549)}));
}

TEST(EventTroubleLogTest, EachSenderHasItsOwnShareAndTheRestIsToldAtTheClose) {
    platform::FakeClock clock;
    EventTroubleLog log(&clock);
    EXPECT_EQ(flood(log, "192.0.2.7", 6).size(), 6u);
    const Lines quiet = flood(log, "198.51.100.1", 2);
    EXPECT_EQ(quiet, (Lines{refusal("198.51.100.1", 0), refusal("198.51.100.1", 1)})) << "a flood elsewhere hides nothing";
    EXPECT_EQ(log.due(true),
              Lines{"eventsink: 1 more request from 192.0.2.7 refused or failed in the last minute\n"});
    EXPECT_EQ(log.due(true), Lines{});
}

TEST(EventTroubleLogTest, SendersPastTheKeptOnesAreCountedTogether) {
    platform::FakeClock clock;
    EventTroubleLog log(&clock);
    for (std::uint32_t n = 0; n < EventTroubleLog::kAddressesKept; ++n) {
        ASSERT_EQ(log.note(0x0A000000u + n, "kept\n"), Lines{"kept\n"});
    }
    EXPECT_EQ(log.note(0x0B000000u, "one more\n"), Lines{});
    EXPECT_EQ(log.note(0x0B000001u, "and another\n"), Lines{});
    EXPECT_EQ(log.due(true), Lines{"eventsink: 2 more requests from other addresses refused or failed in the last minute\n"});
}

}  // namespace
}  // namespace vantrel::events
