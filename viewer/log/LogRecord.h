// One line of the viewer's log: who wrote it (process, thread, memory in
// use), the message with its level prefix, the tag and the local time to the
// millisecond. Built before the logger's lock is taken, so the fields are
// those of the call, not of the write.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace lumikon {

// The longest record written; the end of a longer one (its time and thread
// fields) is cut.
inline constexpr std::size_t kLogRecordLimit = 1024;

struct LogRecordFields {
    std::uint64_t processId = 0;
    std::uint64_t privateMemoryBytes = 0;
    std::string_view text;  // level prefix and message
    std::string_view tag;
    std::chrono::system_clock::time_point time;
    std::uint64_t threadId = 0;
};

// "[pid]-[ MiB M ] text $$<tag><Tue Mar  4 09:05:01.042 2025 UTC><thread = id (0xid)>",
// local time in the C locale, cut to kLogRecordLimit characters.
std::string formatLogRecord(const LogRecordFields& fields);

// The same for the calling process and thread, now.
std::string makeLogRecord(std::string_view tag, std::string_view text);

}  // namespace lumikon
