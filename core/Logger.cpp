#include "core/Logger.h"

#include "platform/ControlCharacter.h"
#include "platform/DebugOutput.h"
#include "platform/ProcessInfo.h"

#include <chrono>
#include <ctime>
#include <iomanip>
#include <sstream>

namespace vantrel {

namespace {

constexpr std::size_t kMaxRecord = 1024;
constexpr std::size_t kInfoFormatBuffer = 1024;

std::string formatTime(const std::tm& local, const char* pattern) {
    char text[128];
    std::size_t length = std::strftime(text, sizeof text, pattern, &local);
    return std::string(text, length);
}

// A string buffer whose flushed text becomes one record of its level.
class LogStringBuf : public std::stringbuf {
public:
    explicit LogStringBuf(int level) : level_(level) {}

protected:
    int sync() override {
        std::string text = str();
        if (text.empty()) return 0;
        if (text.back() == '\n') text.pop_back();
        writeToSink(level_, text);
        str(std::string());
        return 0;
    }

private:
    static void writeToSink(int level, const std::string& text) {
        if (level == 0) {
            // Info text passes a fixed formatting buffer; longer text is cut.
            CLogger::instance().info(text.substr(0, kInfoFormatBuffer - 1));
        } else if (level == 1) {
            CLogger::instance().error(text);
        }
    }

    int level_;
};

// One stream per thread, so text written by several threads is never mixed.
struct LogStream {
    explicit LogStream(int level) : buffer(level), stream(&buffer) {}
    LogStringBuf buffer;
    std::ostream stream;
};

}  // namespace

std::string formatLogRecord(const std::string& message) {
    // Escaped here, before the record is cut to its size, so the size holds
    // for what is written; the channel's own escaping then finds nothing.
    std::string_view given = message;
    if (!given.empty() && given.back() == '\n') given.remove_suffix(1);
    const std::string shown = platform::escapeControlCharacters(given);
    using namespace std::chrono;
    auto now = system_clock::now().time_since_epoch();
    std::time_t seconds = duration_cast<std::chrono::seconds>(now).count();
    auto millis = duration_cast<milliseconds>(now).count() % 1000;
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr) local = std::tm{};

    std::uint64_t thread = platform::currentThreadId();
    std::ostringstream record;
    record << '[' << platform::currentProcessId() << "]-[ " << platform::privateMemoryBytes() / 1048576
           << " M ] " << shown << " $$<" << formatTime(local, "%a %b %d %H:%M:%S.") << std::setw(3)
           << std::setfill('0') << millis << formatTime(local, " %Y %Z") << "><thread = " << std::dec
           << thread << " (0x" << std::hex << thread << ")>";
    std::string text = record.str();
    if (text.size() > kMaxRecord) text = text.substr(0, kMaxRecord - 3) + "...";
    return text;
}

CLogger& CLogger::instance() {
    static CLogger logger;
    return logger;
}

void CLogger::info(const std::string& text) { write("INFO:  " + text); }

void CLogger::error(const std::string& text) { write("ERROR: " + text); }

void CLogger::write(const std::string& message) {
    // The record's header reads /proc/self/status and the clock: not for a
    // record that nobody will read.
    if (!platform::debugOutputEnabled()) return;
    const std::string record = formatLogRecord(message);
    std::lock_guard<std::mutex> lock(mutex_);
    platform::outputDebugString(record);
}

std::ostream& logInfoStream() {
    thread_local LogStream stream(0);
    return stream.stream;
}

std::ostream& logErrorStream() {
    thread_local LogStream stream(1);
    return stream.stream;
}

}  // namespace vantrel
