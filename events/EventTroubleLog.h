// How the event sink tells of the requests it refused or could not handle:
// on standard error, the first few of each sender address a minute in full,
// then how many more came, so that a flood of hostile connections cannot
// drown the events on the terminal (they go to standard output, untouched).
#pragma once

#include "platform/Clock.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::events {

// The lines to write for each trouble, per sender address and minute. Not
// thread-safe: the process-wide one below is used under a lock.
class EventTroubleLog {
public:
    static constexpr std::size_t kWholePerMinute = 5;
    static constexpr std::chrono::minutes kMinute{1};
    // Past this many addresses in one minute, the others are counted together.
    static constexpr std::size_t kAddressesKept = 1024;

    // Times come from `clock` (not owned; it outlives the log), or from the
    // program's clock in use at each call when null.
    explicit EventTroubleLog(platform::Clock* clock = nullptr) : clock_(clock) {}

    // One more trouble of the IPv4 address `peer` (0: unknown), `line` being
    // its whole text with its newline: the lines to write now. That is
    // `line` while the address is within its share of the minute, with a
    // note when the share is used up; and the counts of every address whose
    // minute has ended.
    std::vector<std::string> note(std::uint32_t peer, const std::string& line);
    // The counts of every address whose minute has ended, or of every
    // address when `all` (the sink closing); those addresses start afresh.
    std::vector<std::string> due(bool all);

private:
    struct Sender {
        platform::Clock::TimePoint minuteStart;
        std::size_t whole = 0;
        std::uint64_t counted = 0;
    };
    // Keys are IPv4 addresses, and kOthers for those past kAddressesKept.
    static constexpr std::uint64_t kOthers = std::uint64_t{1} << 32;

    std::uint64_t keyOf(std::uint32_t peer) const;
    static std::string countLine(std::uint64_t key, std::uint64_t counted);

    platform::Clock::TimePoint now() const;

    platform::Clock* clock_;
    std::map<std::uint64_t, Sender> senders_;
};

// The event sink's one log, on the program's clock: writes what note() and
// due() give on standard error, whole lines at a time.
void logEventTrouble(std::uint32_t peer, std::string_view what);
void writeDueEventTroubles(bool all);

}  // namespace vantrel::events
