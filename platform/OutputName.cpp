#include "platform/OutputName.h"

#include "platform/GivenDescriptors.h"

#include <cerrno>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

bool allDigits(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

int descriptorNumber(std::string_view digits) {
    int number = 0;
    for (const char c : digits) {
        if (number > 100000000) return -1;
        number = number * 10 + (c - '0');
    }
    return number;
}

// Closes `fd` and gives -1 with errno `error`.
int refuseDescriptor(int fd, int error) {
    ::close(fd);
    errno = error;
    return -1;
}

}  // namespace

int ownDescriptorNamed(std::string_view path) {
    if (path == "/dev/stdin") return STDIN_FILENO;
    if (path == "/dev/stdout") return STDOUT_FILENO;
    if (path == "/dev/stderr") return STDERR_FILENO;
    const std::string ownProcess = "/proc/" + std::to_string(::getpid()) + "/fd/";
    for (const std::string_view folder : {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/"),
                                          std::string_view(ownProcess)}) {
        if (path.substr(0, folder.size()) != folder) continue;
        const std::string_view digits = path.substr(folder.size());
        if (allDigits(digits)) return descriptorNumber(digits);
    }
    return -1;
}

int duplicateOwnDescriptor(int fd) {
    // One the process opened itself (its log, its dump, a connection) is
    // not the caller's to name.
    if (!wasGivenAtStart(fd)) {
        errno = EBADF;
        return -1;
    }
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return -1;
    struct stat status {};
    if (::fstat(copy, &status) != 0) return refuseDescriptor(copy, errno);
    if (S_ISDIR(status.st_mode)) return refuseDescriptor(copy, EISDIR);
    return copy;
}

bool isFedAsItIs(mode_t mode) { return S_ISFIFO(mode) || S_ISCHR(mode) || S_ISSOCK(mode); }

OutputName::OutputName(const char* path) {
    const std::filesystem::path name(path);
    base_ = name.filename().string();
    if (base_.empty()) {
        error_ = EISDIR;
        return;
    }
    const std::string folder = name.has_parent_path() ? name.parent_path().string() : std::string(".");
    folder_ = net::OwnedSocket(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat status {};
    if (!folder_ || ::fstat(folder_.get(), &status) != 0) {
        error_ = errno;
        return;
    }
    // Sticky or not, the folder's group as well as everyone: another user may
    // put a node of theirs here (a team folder, 0770 or 1770). With an access
    // list the group bits are its mask, what any named user or group may at
    // most do, so no other writer escapes them.
    othersAddNodes_ = (status.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

int OutputName::look(struct stat& status) const {
    return ::fstatat(folder_.get(), base_.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

int OutputName::admits(const struct stat& status) const {
    const bool ours = status.st_uid == ::geteuid();
    if (S_ISREG(status.st_mode)) {
        if (!ours) return EPERM;
        return status.st_nlink == 1 ? 0 : EMLINK;
    }
    if (isFedAsItIs(status.st_mode)) return ours || !othersAddNodes_ ? 0 : EPERM;
    if (S_ISLNK(status.st_mode)) return ELOOP;
    return S_ISDIR(status.st_mode) ? EISDIR : ENODEV;
}

// Opens what `held` (an O_PATH descriptor) holds, through the process's own
// name for it: the very node judged, never one put at the name since. Where
// /proc is not mounted the name is opened again, the node judged after.
int OutputName::openHeld(int held, int flags) const {
    constexpr int kAlways = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    const std::string self = "/proc/self/fd/" + std::to_string(held);
    const int fd = ::open(self.c_str(), (flags & ~(O_CREAT | O_EXCL)) | kAlways);
    if (fd >= 0 || errno != ENOENT || ::access("/proc/self/fd", F_OK) == 0) return fd;
    return ::openat(folder_.get(), base_.c_str(), (flags & ~(O_CREAT | O_EXCL)) | O_NOFOLLOW | kAlways);
}

// Holds the node at the name without opening it (O_PATH: a FIFO's reader sees
// no writer, a device is not acted on), or makes a new file there: the
// descriptor, or -1 with errno. `made` tells which.
int OutputName::holdOrMake(int flags, bool& made) const {
    // Something put at the name between a look that found nothing and the
    // making is looked at again; a name that keeps changing is refused.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int held = ::openat(folder_.get(), base_.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (held >= 0 || errno != ENOENT || (flags & O_CREAT) == 0) return held;
        made = true;
        const int fd = ::openat(folder_.get(), base_.c_str(),
                                flags | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
        made = false;
    }
    errno = EEXIST;
    return -1;
}

int OutputName::open(int flags) const {
    return open(flags, [this](const struct stat& status) { return admits(status); });
}

int OutputName::open(int flags, const Judge& judge) const {
    bool made = false;
    const int held = holdOrMake(flags, made);
    if (held < 0) return -1;
    const int fd = made ? held : openJudged(held, flags, judge);
    if (fd < 0) return -1;
    // Judged again on what was opened: a link added meanwhile, or (without
    // /proc) another node at the name.
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) return refuseDescriptor(fd, errno);
    if (const int refusal = judge(opened); refusal != 0) return refuseDescriptor(fd, refusal);
    return fd;
}

int OutputName::openJudged(int held, int flags, const Judge& judge) const {
    // Another user's FIFO or device is not even opened: its reader would see a
    // writer come, and a device may act on an open. Judged on the held node,
    // it is the one opened.
    struct stat before {};
    if (::fstat(held, &before) != 0) return refuseDescriptor(held, errno);
    if (const int refusal = judge(before); refusal != 0) return refuseDescriptor(held, refusal);
    const int fd = openHeld(held, flags);
    const int openError = errno;
    ::close(held);
    errno = openError;
    return fd;
}

int OutputName::remove() const { return ::unlinkat(folder_.get(), base_.c_str(), 0) == 0 ? 0 : errno; }

}  // namespace platform
