#include "viewer/log/Logger.h"

#include <QDateTime>
#include <QDir>
#include <QString>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include "platform/ControlCharacter.h"
#include "platform/DebugOutput.h"
#include "platform/OutputName.h"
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

struct OpenedLog {
    std::FILE* file = nullptr;
    // Why there is no file, as the user reads it.
    std::string failure;
};

std::string systemText(int error) { return std::generic_category().message(error); }

// Why the file behind `fd` (the log's name) is not ours to write; empty when it is.
std::string takenNameReason(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return "it cannot be checked: " + systemText(errno);
    if (S_ISFIFO(info.st_mode)) return "it is a FIFO";
    if (!S_ISREG(info.st_mode)) return "it is not a regular file";
    if (info.st_uid != ::geteuid()) return "it belongs to another user (uid " + std::to_string(info.st_uid) + ")";
    // Another name of the same file (a hard link another user made to a log
    // of ours) would let its maker read what we add.
    if (info.st_nlink != 1) return "it has more than one link";
    if ((info.st_mode & 077) != 0 && ::fchmod(fd, 0600) != 0) {
        return "it cannot be made private: " + systemText(errno);
    }
    return {};
}

// The log's name in the shared temporary folder can be foreseen: a link put
// there, or a file that another user made, is not written to. A file made
// here, or one of the user's own that others could read, is readable by its
// owner only. Non-blocking: a FIFO planted under the name must not stall the
// open.
OpenedLog openPrivateLog(const std::filesystem::path& path) {
    // Anything but a regular file is refused before it is opened: opening
    // another user's FIFO or device would already reach its owner. The node
    // judged is the one opened, also when another is put at the name
    // meanwhile (OutputName.h).
    std::string placed;
    const auto regularOnly = [&placed](const struct stat& status) {
        if (S_ISREG(status.st_mode)) return 0;
        if (S_ISLNK(status.st_mode)) {
            placed = "it is a symbolic link";
        } else {
            placed = S_ISFIFO(status.st_mode) ? "it is a FIFO" : "it is not a regular file";
        }
        return EPERM;
    };
    const platform::OutputName name(path.c_str());
    if (name.error() != 0) return {nullptr, "it cannot be opened: " + systemText(name.error())};
    const int fd = name.open(O_RDWR | O_CREAT | O_APPEND, regularOnly);
    if (fd < 0) {
        const int error = errno;
        if (!placed.empty()) return {nullptr, placed};
        return {nullptr, error == ELOOP ? "it is a symbolic link" : "it cannot be opened: " + systemText(error)};
    }
    if (std::string reason = takenNameReason(fd); !reason.empty()) {
        ::close(fd);
        return {nullptr, std::move(reason)};
    }
    std::FILE* file = ::fdopen(fd, "a+");
    if (file == nullptr) {
        const int error = errno;
        ::close(fd);
        return {nullptr, "it cannot be opened: " + systemText(error)};
    }
    return {file, {}};
}

// Why the earlier backup at `backup` may not give way to the log; empty when
// there is none, or when it was a file of ours and is now removed.
std::string backupRefusal(const std::string& backup) {
    struct stat info {};
    if (::lstat(backup.c_str(), &info) != 0) {
        return errno == ENOENT ? std::string() : "cannot be checked: " + systemText(errno);
    }
    if (!S_ISREG(info.st_mode)) return "is not a regular file";
    if (info.st_uid != ::geteuid()) return "belongs to another user (uid " + std::to_string(info.st_uid) + ")";
    if (::unlink(backup.c_str()) != 0) return "cannot be removed: " + systemText(errno);
    return {};
}

// The user learns once that the log is off, and why: nothing else would show it.
void reportLogOff(const std::filesystem::path& path, const std::string& reason) {
    std::fprintf(stderr,
                 "Lumikon: logging is off: the log file %s is not written to: %s (set TMPDIR to a folder of "
                 "your own)\n",
                 path.c_str(), reason.c_str());
    std::fflush(stderr);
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
    // Escaped here, whoever the text came from: no caller can end the record
    // early and begin one that looks like the viewer's own.
    const std::string record = makeLogRecord(tag, platform::escapeControlCharacters(text));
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

// Keeps one backup, the path with its last character replaced by "_". The
// backup's name can be foreseen in the shared temporary folder: only a file of
// our own there is replaced, and the log never takes the place of anything
// else (another user's file, a FIFO, a device, a link). A failed step leaves
// the records going to the current file (or, when even that cannot be
// reopened, to the debug output): a log call never fails.
void CLogger::rotateLocked() {
    std::string backup = path_.string();
    backup.back() = '_';
    if (const std::string reason = backupRefusal(backup); !reason.empty()) {
        writeDebug("ERROR: rotate " + path_.string() + ": the backup " + backup + " " + reason);
        return;
    }
    file_.reset();
    if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, backup.c_str(), RENAME_NOREPLACE) != 0) {
        writeDebug("ERROR: rename " + path_.string() + " " + backup + ": " + systemText(errno));
    }
    OpenedLog reopened = openPrivateLog(path_);
    file_.reset(reopened.file);
    if (!file_) reportLogOffOnceLocked(reopened.failure);
}

void CLogger::reportLogOffOnceLocked(const std::string& reason) {
    if (reportedPath_ == path_) return;
    reportedPath_ = path_;
    reportLogOff(path_, reason);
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
    OpenedLog opened = openPrivateLog(path);
    file_.reset(opened.file);
    if (!file_) {
        writeDebug("ERROR: Unable to open log file: " + path.string() + ": " + opened.failure);
        reportLogOffOnceLocked(opened.failure);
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

// The debug channel escapes and ends each record itself.
void CLogger::writeDebug(std::string_view text) { platform::outputDebugString(text); }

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
