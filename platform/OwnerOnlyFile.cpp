#include "platform/OwnerOnlyFile.h"

#include <cerrno>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr mode_t kGroupAndOthers = S_IRWXG | S_IRWXO;

bool allDigits(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Names through which a process reaches a descriptor it already holds: the
// file behind them was opened by whoever started us, not planted in a folder.
bool namesOwnDescriptor(std::string_view path) {
    if (path == "/dev/stdout" || path == "/dev/stderr") return true;
    for (const std::string_view folder : {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/")}) {
        if (path.substr(0, folder.size()) == folder && allDigits(path.substr(folder.size()))) return true;
    }
    return false;
}

// What is written to as it is: its reader, or its device, is the point.
bool isSharedMode(mode_t mode) { return S_ISFIFO(mode) || S_ISCHR(mode) || S_ISSOCK(mode); }

int refusalFor(mode_t mode) { return S_ISDIR(mode) ? EISDIR : ENODEV; }

enum class NameKind { absent, regular, shared, planted, refused };

// What the name is now, by the rules of the header. A name that cannot be
// looked at is taken as a file to create, which then fails with the reason.
NameKind kindOf(const char* path, int& refusal) {
    struct stat status {};
    if (::lstat(path, &status) != 0) return NameKind::absent;
    if (S_ISREG(status.st_mode)) return NameKind::regular;
    if (S_ISLNK(status.st_mode)) {
        if (namesOwnDescriptor(path)) return NameKind::shared;
        if (::stat(path, &status) != 0 || S_ISREG(status.st_mode)) return NameKind::planted;
    }
    if (isSharedMode(status.st_mode)) return NameKind::shared;
    refusal = refusalFor(status.st_mode);
    return NameKind::refused;
}

// The open was made non-blocking so that a pipe without a reader cannot
// stall it; the writes that follow wait as writes do.
int blocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// Closes `fd` and gives -1 with errno `error`.
int refuse(int fd, int error) {
    ::close(fd);
    errno = error;
    return -1;
}

// Opens what a shared name leads to, never creating or truncating: -1 with
// errno, ELOOP when it leads to a regular file through a planted link.
int openShared(const char* path, int flags) {
    const int fd = ::open(path, flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat status {};
    if (::fstat(fd, &status) != 0) return refuse(fd, errno);
    if (S_ISREG(status.st_mode) && !namesOwnDescriptor(path)) return refuse(fd, ELOOP);
    if (!S_ISREG(status.st_mode) && !isSharedMode(status.st_mode)) return refuse(fd, refusalFor(status.st_mode));
    return blocking(fd);
}

bool isRegular(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

// Only a regular file: a terminal or a pipe named as the file is shared with
// others on purpose, and changing its mode would cut them off. 0, or the
// errno of the failure: a file others may read is not written to.
int narrowToOwner(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) return errno;
    if (!S_ISREG(status.st_mode) || (status.st_mode & kGroupAndOthers) == 0) return 0;
    return ::fchmod(fd, status.st_mode & ~kGroupAndOthers & 07777) == 0 ? 0 : errno;
}

// Keeps `fd` only when it is a regular file of ours that no other name
// reaches, narrowed to its owner: a file someone else made (or linked to
// one of ours) in a folder we share is theirs to read.
int ownFileOnly(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) return refuse(fd, errno);
    if (!S_ISREG(status.st_mode)) return refuse(fd, refusalFor(status.st_mode));
    if (status.st_uid != ::geteuid()) return refuse(fd, EPERM);
    if (status.st_nlink != 1) return refuse(fd, EMLINK);
    if (const int error = narrowToOwner(fd); error != 0) return refuse(fd, error);
    return blocking(fd);
}

// 0, or the errno of the failure.
int writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return written < 0 ? errno : EIO;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

// Closes `fd` after `error` (0: none); the first failure of the two.
int closeAfter(int fd, int error) {
    const int closed = ::close(fd) == 0 ? 0 : errno;
    return error != 0 ? error : closed;
}

int writeShared(const char* path, std::string_view text) {
    const int fd = openShared(path, O_WRONLY);
    if (fd < 0) return errno;
    // One of our own descriptors leading to a file: written over, as when the
    // name was opened to write.
    int error = isRegular(fd) && ::ftruncate(fd, 0) != 0 ? errno : 0;
    if (error == 0) error = narrowToOwner(fd);
    if (error == 0) error = writeAll(fd, text);
    return closeAfter(fd, error);
}

std::string folderOf(const char* path) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

// A file that replaces another keeps its owner's permissions; a new one
// keeps the mode it was made with (0600, less the umask).
int takeOwnerBitsOf(const char* path, int fd) {
    struct stat status {};
    if (::lstat(path, &status) != 0 || !S_ISREG(status.st_mode)) return 0;
    return ::fchmod(fd, status.st_mode & S_IRWXU) == 0 ? 0 : errno;
}

int replaceByRename(const char* path, std::string_view text) {
    std::string temporary = folderOf(path) + "/.vantrel-XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return errno;
    int error = takeOwnerBitsOf(path, fd);
    if (error == 0) error = writeAll(fd, text);
    error = closeAfter(fd, error);
    if (error == 0 && ::rename(temporary.c_str(), path) != 0) error = errno;
    if (error != 0) ::unlink(temporary.c_str());
    return error;
}

// An existing regular file in a folder where we may not put a file in its
// place (one we cannot add to, or a sticky folder holding another user's
// file): rewritten where it is only when it is ours alone, the name opened
// without following a link.
int rewriteInPlace(const char* path, std::string_view text) {
    const int opened = ::open(path, O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    const int fd = opened < 0 ? -1 : ownFileOnly(opened);
    if (fd < 0) return errno;
    const int error = ::ftruncate(fd, 0) == 0 ? writeAll(fd, text) : errno;
    return closeAfter(fd, error);
}

bool folderRefusesNewFiles(int error) { return error == EACCES || error == EPERM; }

int openForAppend(const char* path) {
    int refusal = 0;
    switch (kindOf(path, refusal)) {
    case NameKind::shared: return openShared(path, O_WRONLY | O_APPEND);
    case NameKind::planted: errno = ELOOP; return -1;
    case NameKind::refused: errno = refusal; return -1;
    case NameKind::absent:
    case NameKind::regular: break;
    }
    // Non-blocking: a pipe put under the name since it was looked at must not
    // stall the open.
    const int fd =
        ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
    return fd < 0 ? -1 : ownFileOnly(fd);
}

}  // namespace

std::FILE* openOwnerOnlyForAppend(const char* path) {
    const int fd = openForAppend(path);
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, "a");
    if (file == nullptr) refuse(fd, errno);
    return file;
}

int clearForFreshRecords(const char* path, bool& shared) {
    shared = false;
    int refusal = 0;
    switch (kindOf(path, refusal)) {
    case NameKind::absent: return 0;
    case NameKind::regular: return ::unlink(path) == 0 ? 0 : errno;
    case NameKind::shared: shared = true; return 0;
    case NameKind::planted: return ELOOP;
    case NameKind::refused: return refusal;
    }
    return 0;
}

int writeOwnerOnlyFile(const char* path, std::string_view text) {
    int refusal = 0;
    const NameKind kind = kindOf(path, refusal);
    if (kind == NameKind::shared) return writeShared(path, text);
    if (kind == NameKind::refused) return refusal;
    const int error = replaceByRename(path, text);
    struct stat status {};
    if (folderRefusesNewFiles(error) && ::lstat(path, &status) == 0 && S_ISREG(status.st_mode)) {
        return rewriteInPlace(path, text);
    }
    return error;
}

}  // namespace platform
