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

// Whether the name is something other than a regular file: a link, a pipe,
// a terminal, a device, a folder. A name that cannot be looked at is taken
// as a file to create, which then fails with the reason.
bool namesSharedFile(const char* path) {
    struct stat status {};
    return ::lstat(path, &status) == 0 && !S_ISREG(status.st_mode);
}

// Whether a whole text goes to what the name leads to rather than to a new
// file in its place: a pipe, a terminal or a device, named directly or
// through a link, and the names of our own descriptors. A link that leads
// to a regular file, or nowhere, is replaced instead.
bool writesThrough(const char* path) {
    struct stat status {};
    if (::lstat(path, &status) != 0 || S_ISREG(status.st_mode)) return false;
    if (!S_ISLNK(status.st_mode) || namesOwnDescriptor(path)) return true;
    return ::stat(path, &status) == 0 && !S_ISREG(status.st_mode);
}

// Opens what a shared name leads to, never creating or truncating: -1 with
// errno, ELOOP when it leads to a regular file through a link.
int openShared(const char* path, int flags) {
    const int fd = ::open(path, flags | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || (S_ISREG(status.st_mode) && !namesOwnDescriptor(path))) {
        ::close(fd);
        errno = ELOOP;
        return -1;
    }
    return fd;
}

bool isRegular(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

// Only a regular file: a terminal or a pipe named as the file is shared with
// others on purpose, and changing its mode would cut them off.
void narrowToOwner(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || (status.st_mode & kGroupAndOthers) == 0) return;
    (void)::fchmod(fd, status.st_mode & ~kGroupAndOthers & 07777);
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
    narrowToOwner(fd);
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

// An existing regular file in a folder we may not add to: rewritten where it
// is, the name opened without following a link.
int rewriteInPlace(const char* path, std::string_view text) {
    const int fd = ::open(path, O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return errno;
    if (!isRegular(fd)) return closeAfter(fd, ELOOP);
    narrowToOwner(fd);
    const int error = ::ftruncate(fd, 0) == 0 ? writeAll(fd, text) : errno;
    return closeAfter(fd, error);
}

bool folderRefusesNewFiles(int error) { return error == EACCES || error == EPERM; }

}  // namespace

std::FILE* openOwnerOnlyForAppend(const char* path, bool readable) {
    const int access = (readable ? O_RDWR : O_WRONLY) | O_APPEND;
    const int fd = namesSharedFile(path) ? openShared(path, access)
                                         : ::open(path, access | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) return nullptr;
    narrowToOwner(fd);
    std::FILE* file = ::fdopen(fd, readable ? "a+" : "a");
    if (file == nullptr) {
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return file;
}

int writeOwnerOnlyFile(const char* path, std::string_view text) {
    if (writesThrough(path)) return writeShared(path, text);
    const int error = replaceByRename(path, text);
    struct stat status {};
    if (folderRefusesNewFiles(error) && ::lstat(path, &status) == 0 && S_ISREG(status.st_mode)) {
        return rewriteInPlace(path, text);
    }
    return error;
}

}  // namespace platform
