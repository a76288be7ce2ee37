// The viewer's one log: every part of Lumikon writes its events here, one
// record a line, into a time-stamped file in the temporary folder (readable by
// its owner only: it names hosts, users and the portal), or to the debug
// output while no file is open, also when the file's name is taken by a link,
// a FIFO or another user's file; standard error then says once that logging
// is off and why. Every text is written with its control characters escaped
// (platform/ControlCharacter.h): a record is one line, whatever a caller
// passes, and holds no raw escape sequence.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace lumikon {

// The tag of every record and the first part of the log file's name.
inline constexpr std::string_view kApplicationName = "Lumikon";

class CLogger {
public:
    // Made on first use and never destroyed, so the log outlives every
    // thread that may still write during shutdown.
    static CLogger& instance();

    void info(std::string_view tag, std::string_view message);
    void warn(std::string_view tag, std::string_view message);
    void error(std::string_view tag, std::string_view message);
    // The busiest messages are handed here and dropped.
    void debug(std::string_view tag, std::string_view message);

    void write(std::string_view tag, std::string_view text);

    // Opens the file and sets the rotation threshold whatever the outcome:
    // 0 when the file is open, -1 when records keep going to the debug output
    // (said on standard error the first time for that path).
    int open(const std::filesystem::path& path, long sizeLimit);
    int openLogFile(const std::filesystem::path& path);
    void close();
    static void writeDebug(std::string_view text);

    std::filesystem::path path() const;
    long sizeLimit() const;

    CLogger() = default;
    CLogger(const CLogger&) = delete;
    CLogger& operator=(const CLogger&) = delete;

private:
    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    using File = std::unique_ptr<std::FILE, FileCloser>;

    void writeLocked(const std::string& record);
    void rotateLocked();
    // Says on standard error that no log file is written and why, once per path.
    void reportLogOffOnceLocked(const std::string& reason);

    mutable std::mutex lock_;
    std::filesystem::path path_;
    std::filesystem::path reportedPath_;
    File file_;
    long sizeLimit_ = 2'097'152;
};

// Builds "Lumikon_yyyy-MM-dd_HH-mm-ss.log" in the temporary folder, keeps it
// as the log path and opens it with a 10 MiB rotation threshold.
void makeLogFileName();
// The log path made by makeLogFileName, empty before.
std::string logFilePath();
void closeLog();

}  // namespace lumikon
