/*
 * Builds one log line from a set of fields. makeLogRecord takes them from the running process and
 * the clock, and formatLogRecord only lays them out, so fields supplied by a caller go through the
 * same layout. The time is written in two pieces around the milliseconds, which strftime cannot
 * give.
 */
#include "viewer/log/LogRecord.h"

#include <ctime>
#include <sstream>

#include "platform/ProcessInfo.h"

namespace lumikon {
namespace {

// strftime with the C locale's English day and month names, whatever the
// user's locale says.
std::string formatLocalTime(const std::tm& local, const char* pattern) {
    // Created on first use and kept for later calls; should that fail, the current locale serves
    // instead.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    char buffer[128];
    const std::size_t length = cLocale != nullptr
                                   ? strftime_l(buffer, sizeof buffer, pattern, &local, cLocale)
                                   : std::strftime(buffer, sizeof buffer, pattern, &local);
    // A result that does not fit gives length 0 and so an empty string.
    return std::string(buffer, length);
}

}  // namespace

std::string formatLogRecord(const LogRecordFields& fields) {
    using namespace std::chrono;
    const auto sinceEpoch = fields.time.time_since_epoch();
    const auto milliseconds = duration_cast<std::chrono::milliseconds>(sinceEpoch).count() % 1000;
    const std::time_t seconds = duration_cast<std::chrono::seconds>(sinceEpoch).count();
    std::tm local{};
    localtime_r(&seconds, &local);

    std::ostringstream record;
    // The shift turns bytes into whole mebibytes, rounding down: 157286400 is shown as 150.
    record << '[' << fields.processId << "]-[ " << (fields.privateMemoryBytes >> 20) << " M ] "
           << fields.text << " $$<" << fields.tag << "><"
           << formatLocalTime(local, "%a %b %e %H:%M:%S.");
    // The width holds for the next output only, so 7 milliseconds become "007" and later fields
    // are not padded.
    record.width(3);
    record.fill('0');
    record << milliseconds;
    record << formatLocalTime(local, " %Y %Z") << "><thread = " << std::dec << fields.threadId
           << " (0x" << std::hex << fields.threadId << ")>";
    std::string line = std::move(record).str();
    // The cut takes from the end, so an overlong text costs the record its thread, time and tag
    // first.
    if (line.size() > kLogRecordLimit) line.resize(kLogRecordLimit);
    return line;
}

std::string makeLogRecord(std::string_view tag, std::string_view text) {
    LogRecordFields fields;
    fields.processId = platform::currentProcessId();
    fields.privateMemoryBytes = platform::privateMemoryBytes();
    fields.text = text;
    fields.tag = tag;
    fields.time = std::chrono::system_clock::now();
    fields.threadId = platform::currentThreadId();
    return formatLogRecord(fields);
}

}  // namespace lumikon
