// The process-wide log: info and error records with a header of process id,
// private memory, local time and thread id, sent to the debug output channel.
#pragma once

#include <mutex>
#include <ostream>
#include <string>

namespace vantrel {

class CLogger {
public:
    static CLogger& instance();

    void info(const std::string& text);
    void error(const std::string& text);
    // Formats and sends one record of an already prefixed message; does
    // nothing, formatting included, while the debug channel is off.
    void write(const std::string& message);

    CLogger(const CLogger&) = delete;
    CLogger& operator=(const CLogger&) = delete;

private:
    CLogger() = default;
    std::mutex mutex_;
};

// Builds the record text of `message` (header, time, thread) as written by
// CLogger, on one line: a line end closing the message is dropped, and every
// other control character in it is escaped ("\x0a"), whoever wrote the text.
std::string formatLogRecord(const std::string& message);

// Streams whose flushed text becomes one info or error record.
std::ostream& logInfoStream();
std::ostream& logErrorStream();

}  // namespace vantrel
