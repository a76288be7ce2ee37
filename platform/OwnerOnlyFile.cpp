#include "platform/OwnerOnlyFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr mode_t kGroupAndOthers = S_IRWXG | S_IRWXO;

std::FILE* openOwnerOnly(const char* path, int flags, const char* streamMode) {
    const int fd = ::open(path, flags | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, streamMode);
    if (file == nullptr) ::close(fd);
    return file;
}

// Only a regular file: a terminal or a pipe named as the file is shared with
// others on purpose, and changing its mode would cut them off.
void narrowToOwner(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || (status.st_mode & kGroupAndOthers) == 0) return;
    (void)::fchmod(fd, status.st_mode & ~kGroupAndOthers & 07777);
}

}  // namespace

std::FILE* openOwnerOnlyForAppend(const char* path, bool readable) {
    return openOwnerOnly(path, (readable ? O_RDWR : O_WRONLY) | O_APPEND, readable ? "a+" : "a");
}

OwnedFile openOwnerOnlyForWrite(const char* path) {
    OwnedFile file(openOwnerOnly(path, O_WRONLY | O_TRUNC, "wb"));
    if (file) narrowToOwner(::fileno(file.get()));
    return file;
}

}  // namespace platform
