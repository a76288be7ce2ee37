#include "viewer/log/Logger.h"

#include <QDateTime>
#include <QDir>
#include <QString>
#include <system_error>

#include "platform/DebugOutput.h"
#include "viewer/log/LogRecord.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumikon {
namespace {

constexpr long kStartupSizeLimit = 10'485'760;

std::string& storedLogPath() {
    static std::string path;
    return path;
}

// The log's name in the shared temporary folder can be foreseen: a link put
// there, or a file that another user made, is not written to. A file made
// here, or one of the user's own that others could read, is readable by its
// owner only.
std::FILE* openPrivateLog(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return nullptr;
    struct stat info {};
    const bool own_file = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
                          ((info.st_mode & 077) == 0 || ::fchmod(fd, 0600) == 0);
    std::FILE* file = own_file ? ::fdopen(fd, "a+") : nullptr;
    if (file == nullptr) ::close(fd);
    return file;
}

std::string withPrefix(std::string_view prefix, std::string_view message) {
    std::string text(prefix);
    text += message;
    return text;
}

}  // namespace

CLogger& CLogger::instance() {
    static CLogger* const logger = new CLogger;  // never destroyed, by design
    return *logger;
}

void CLogger::info(std::string_view tag, std::string_view message) {
    write(tag, withPrefix("INFO:  ", message));
}

void CLogger::warn(std::string_view tag, std::string_view message) {
    write(tag, withPrefix("WARN:  ", message));
}

void CLogger::error(std::string_view tag, std::string_view message) {
    write(tag, withPrefix("ERROR: ", message));
}

void CLogger::debug(std::string_view, std::string_view) {}

void CLogger::write(std::string_view tag, std::string_view text) {
    const std::string record = makeLogRecord(tag, text);
    std::lock_guard guard(lock_);
    if (!file_) {
        writeDebug(record);
        return;
    }
    writeLocked(record);
}

void CLogger::writeLocked(const std::string& record) {
    std::fseek(file_.get(), 0, SEEK_END);
    if (std::ftell(file_.get()) > sizeLimit_) rotateLocked();
    if (!file_) {
        writeDebug(record);
        return;
    }
    std::fputs(record.c_str(), file_.get());
    std::fputc('\n', file_.get());
    std::fflush(file_.get());
}

// Keeps one backup, the path with its last character replaced by "_". A
// failed step leaves the records going to the current file (or, when even
// that cannot be reopened, to the debug output): a log call never fails.
void CLogger::rotateLocked() {
    file_.reset();
    std::string backup = path_.string();
    backup.back() = '_';
    std::error_code failure;
    std::filesystem::remove(backup, failure);
    if (failure) {
        writeDebug("ERROR: remove " + backup + ": " + failure.message());
    } else {
        std::filesystem::rename(path_, backup, failure);
        if (failure) {
            writeDebug("ERROR: rename " + path_.string() + " " + backup + ": " + failure.message());
        }
    }
    file_.reset(openPrivateLog(path_));
}

int CLogger::open(const std::filesystem::path& path, long sizeLimit) {
    const int result = openLogFile(path);
    std::lock_guard guard(lock_);
    sizeLimit_ = sizeLimit;
    return result;
}

int CLogger::openLogFile(const std::filesystem::path& path) {
    std::lock_guard guard(lock_);
    path_ = path;
    file_.reset(openPrivateLog(path));
    if (!file_) {
        writeDebug("ERROR: Unable to open log file: " + path.string());
        return -1;
    }
    writeDebug("Log file is: " + path.string());
    return 0;
}

void CLogger::close() {
    std::lock_guard guard(lock_);
    if (file_) std::fflush(file_.get());
    file_.reset();
}

void CLogger::writeDebug(std::string_view text) {
    std::string line(text);
    line += '\n';
    platform::outputDebugString(line);
}

std::filesystem::path CLogger::path() const {
    std::lock_guard guard(lock_);
    return path_;
}

long CLogger::sizeLimit() const {
    std::lock_guard guard(lock_);
    return sizeLimit_;
}

void makeLogFileName() {
    const QString name =
        QStringLiteral("%1%2.log")
            .arg(QString::fromUtf8(kApplicationName.data(), kApplicationName.size()),
                 QDateTime::currentDateTime().toString(QStringLiteral("_yyyy-MM-dd_HH-mm-ss")));
    storedLogPath() = (QDir::tempPath() + QLatin1Char('/') + name).toStdString();
    CLogger::instance().open(storedLogPath(), kStartupSizeLimit);
}

std::string logFilePath() { return storedLogPath(); }

void closeLog() { CLogger::instance().close(); }

}  // namespace lumikon
