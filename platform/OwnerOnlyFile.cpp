#include "platform/OwnerOnlyFile.h"

#include "platform/OutputName.h"
#include "platform/SharedStreams.h"

#include <cerrno>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr mode_t kGroupAndOthers = S_IRWXG | S_IRWXO;

// Closes `fd` and gives -1 with errno `error`.
int refuse(int fd, int error) {
    ::close(fd);
    errno = error;
    return -1;
}

// The open was made non-blocking so that a FIFO without a reader cannot
// stall it; the writes that follow wait as writes do.
int blocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return refuse(fd, errno);
    return fd;
}

bool isRegular(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

// Only a regular file: a terminal or a FIFO named as the file is shared with
// others on purpose, and changing its mode would cut them off. 0, or the
// errno of the failure: a file others may read is not written to.
int narrowToOwner(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) return errno;
    if (!S_ISREG(status.st_mode) || (status.st_mode & kGroupAndOthers) == 0) return 0;
    return ::fchmod(fd, status.st_mode & ~kGroupAndOthers & 07777) == 0 ? 0 : errno;
}

// The name opened under OutputName's rules, a regular file narrowed to its
// owner, ready to write: the descriptor, or -1 with errno.
int openAdmitted(const OutputName& name, int flags) {
    if (name.error() != 0) {
        errno = name.error();
        return -1;
    }
    const int fd = name.open(flags);
    if (fd < 0) return -1;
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

// A text fed to a file as it is (a pipe, a terminal, a file the shell
// opened): through the stream of ours that already reaches it, if any, so
// that it lands after what that stream holds and cuts none of its lines.
int feed(int fd, std::string_view text) {
    std::FILE* sharing = streamReaching(fd);
    return closeAfter(fd, sharing != nullptr ? writeThrough(sharing, text) : writeAll(fd, text));
}

// One of our own descriptors: written through as the shell left it.
int writeOwnDescriptor(int own, std::string_view text) {
    const int fd = duplicateOwnDescriptor(own);
    return fd < 0 ? errno : feed(fd, text);
}

// What the name holds: a regular file rewritten from its start, a FIFO or a
// device fed as it is.
int writeOpened(int fd, std::string_view text) {
    if (!isRegular(fd)) return feed(fd, text);
    return closeAfter(fd, ::ftruncate(fd, 0) != 0 ? errno : writeAll(fd, text));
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

bool folderRefusesNewFiles(int error) { return error == EACCES || error == EPERM; }

// Only a file we may write at all (ours, with a single name): another
// user's stays refused, whoever else writes to it.
std::FILE* streamAtRegular(const struct stat& status) {
    const bool ours = S_ISREG(status.st_mode) && status.st_uid == ::geteuid() && status.st_nlink == 1;
    return ours ? streamReaching(status) : nullptr;
}

}  // namespace

std::FILE* streamAlreadyWritingTo(const char* path) {
    const OutputName name(path);
    struct stat status {};
    if (name.error() != 0 || name.look(status) != 0) return nullptr;
    return streamAtRegular(status);
}

std::FILE* openOwnerOnlyForAppend(const char* path) {
    const int own = ownDescriptorNamed(path);
    const int fd =
        own >= 0 ? duplicateOwnDescriptor(own) : openAdmitted(OutputName(path), O_WRONLY | O_APPEND | O_CREAT);
    if (fd < 0) return nullptr;
    // "w" adds nothing to the descriptor: "a" would set O_APPEND on the open
    // file our own descriptor shares with the shell.
    std::FILE* file = ::fdopen(fd, "w");
    if (file == nullptr) refuse(fd, errno);
    return file;
}

int clearForFreshRecords(const char* path, bool& shared) {
    shared = ownDescriptorNamed(path) >= 0;
    if (shared) return 0;
    const OutputName name(path);
    if (name.error() == EISDIR) return EISDIR;
    struct stat status {};
    // A name that cannot be looked at is a file to create at the first
    // record, which then fails with the reason.
    if (name.error() != 0 || name.look(status) != 0) return 0;
    // A file a stream of ours already writes to (`> FILE`) is added to
    // through that stream: removed, it would take that stream's text with it.
    if (streamAtRegular(status) != nullptr) {
        shared = true;
        return 0;
    }
    if (S_ISREG(status.st_mode)) return name.remove();
    const int refusal = name.admits(status);
    shared = refusal == 0;
    return refusal;
}

int writeOwnerOnlyFile(const char* path, std::string_view text) {
    if (const int own = ownDescriptorNamed(path); own >= 0) return writeOwnDescriptor(own, text);
    const OutputName name(path);
    if (name.error() != 0) return name.error();
    struct stat status {};
    const bool found = name.look(status) == 0;
    // A file a stream of ours already writes to: replaced, it would take
    // that stream's text with it, and what the stream writes next would go
    // nowhere.
    if (std::FILE* sharing = found ? streamAtRegular(status) : nullptr) return writeThrough(sharing, text);
    if (found && isFedAsItIs(status.st_mode)) {
        const int fd = openAdmitted(name, O_WRONLY);
        return fd < 0 ? errno : writeOpened(fd, text);
    }
    if (found && !S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode)) return name.admits(status);
    const int error = replaceByRename(path, text);
    if (!folderRefusesNewFiles(error) || !found || !S_ISREG(status.st_mode)) return error;
    // The folder takes no new file from us (one we cannot add to, or a sticky
    // folder holding another user's file): rewritten where it is only when
    // it is ours alone.
    const int fd = openAdmitted(name, O_WRONLY);
    return fd < 0 ? errno : writeOpened(fd, text);
}

bool takesTextOnce(const char* path) {
    if (ownDescriptorNamed(path) >= 0) return true;
    struct stat status {};
    if (::lstat(path, &status) != 0) return false;
    return isFedAsItIs(status.st_mode) || streamAtRegular(status) != nullptr;
}

}  // namespace platform
