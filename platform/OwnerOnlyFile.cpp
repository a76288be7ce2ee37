#include "platform/OwnerOnlyFile.h"

#include <fcntl.h>
#include <unistd.h>

namespace platform {

std::FILE* openOwnerOnlyForAppend(const char* path, bool readable) {
    const int fd = ::open(path, (readable ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, readable ? "a+" : "a");
    if (file == nullptr) ::close(fd);
    return file;
}

}  // namespace platform
