/*
 * Creates a file at a path and holds its descriptor, through which the content is then written and
 * read; after construction the name serves only the removal. The constructor leaves either an open
 * descriptor or an errno, and the other methods test the descriptor first. Removal also closes it,
 * so the destructor's call after an explicit one does nothing.
 */
#include "platform/ExclusiveFile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kCreate = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;

bool sameFile(const struct stat& one, const struct stat& other) {
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// A file a stopped run of ours left at the name: ours alone, a plain file.
bool leftByUs(const OutputName& name) {
    struct stat status {};
    return name.look(status) == 0 && S_ISREG(status.st_mode) && name.admits(status) == 0;
}

int makeAt(const OutputName& name) {
    return ::openat(name.folder(), name.base().c_str(), kCreate, S_IRUSR | S_IWUSR);
}

}  // namespace

ExclusiveFile::ExclusiveFile(const std::string& path) : name_(path.c_str()) {
    if (name_.error() != 0) {
        error_ = name_.error();
        return;
    }
    file_ = net::OwnedSocket(makeAt(name_));
    // One retry only: if the name is taken again after the removal, O_EXCL fails again.
    if (!file_ && errno == EEXIST && leftByUs(name_) && name_.remove() == 0) file_ = net::OwnedSocket(makeAt(name_));
    // The umask may take bits away from 0600, never add any.
    if (!file_) error_ = errno;
}

ExclusiveFile::~ExclusiveFile() { remove(); }

int ExclusiveFile::rewrite(std::string_view text) {
    // EBADF is for a file made and since removed.
    if (!file_) return error_ != 0 ? error_ : EBADF;
    // Without this, 4 bytes written over 10 would leave 6 old ones behind.
    if (::ftruncate(file_.get(), 0) != 0) return errno;
    off_t offset = 0;
    while (!text.empty()) {
        const ssize_t written = ::pwrite(file_.get(), text.data(), text.size(), offset);
        if (written < 0 && errno == EINTR) continue;
        // A write of zero bytes sets no errno and would loop forever.
        if (written <= 0) return written < 0 ? errno : EIO;
        text.remove_prefix(static_cast<std::size_t>(written));
        offset += written;
    }
    return 0;
}

int ExclusiveFile::read(std::string& text, std::size_t limit) const {
    text.clear();
    if (!file_) return error_ != 0 ? error_ : EBADF;
    struct stat status {};
    if (::fstat(file_.get(), &status) != 0) return errno;
    // Checked before the resize, so the limit also bounds the allocation.
    if (static_cast<std::size_t>(status.st_size) > limit) return EFBIG;
    text.resize(static_cast<std::size_t>(status.st_size));
    std::size_t got = 0;
    while (got < text.size()) {
        const ssize_t read = ::pread(file_.get(), text.data() + got, text.size() - got, static_cast<off_t>(got));
        if (read < 0 && errno == EINTR) continue;
        if (read < 0) return errno;
        if (read == 0) break;
        got += static_cast<std::size_t>(read);
    }
    // Drops the unfilled tail if the file shrank after fstat.
    text.resize(got);
    return 0;
}

void ExclusiveFile::remove() {
    if (!file_) return;
    struct stat held {};
    struct stat named {};
    // The open descriptor keeps the inode number from being reused, so compare before closing.
    if (::fstat(file_.get(), &held) == 0 && name_.look(named) == 0 && sameFile(held, named)) name_.remove();
    file_.reset();
}

}  // namespace platform
