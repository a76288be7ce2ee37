#include "platform/GivenDescriptors.h"

#include <array>
#include <cstddef>

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace platform {

namespace {

struct GivenDescriptor {
    int fd;
    dev_t device;
    ino_t node;
};

// Beyond this a caller rarely passes descriptors; one there is refused, not
// taken for ours.
constexpr int kHighestLooked = 1023;

// Constant-initialised: no constructor of its own runs after the note.
constinit std::array<GivenDescriptor, kHighestLooked + 1> given{};
constinit std::size_t givenCount = 0;

void noteIfOpen(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) == 0) given[givenCount++] = {fd, status.st_dev, status.st_ino};
}

// The descriptor a name in /proc/self/fd stands for; -1 for "." and "..",
// and for one above those looked at.
int listedDescriptor(const char* name) {
    int fd = 0;
    for (const char* digit = name; *digit != '\0'; ++digit) {
        if (*digit < '0' || *digit > '9') return -1;
        fd = fd * 10 + (*digit - '0');
        if (fd > kHighestLooked) return -1;
    }
    return name[0] == '\0' ? -1 : fd;
}

// The descriptors as the system lists them: a few system calls where trying
// every number makes a thousand, nearly all failing. The list's own
// descriptor (it takes the lowest free number) was not given. False, with
// nothing noted, when the list cannot be read (no /proc mounted) or is no
// list of the system's (another file system mounted over it).
bool noteListedDescriptors() {
    const int list = ::open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (list < 0) return false;
    struct statfs system {};
    if (::fstatfs(list, &system) != 0 || system.f_type != PROC_SUPER_MAGIC) {
        ::close(list);
        return false;
    }
    alignas(dirent64) std::array<char, 4096> buffer{};
    ssize_t got = 0;
    while ((got = ::getdents64(list, buffer.data(), buffer.size())) > 0) {
        for (ssize_t at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer.data() + at);
            const int fd = listedDescriptor(entry->d_name);
            if (fd >= 0 && fd != list) noteIfOpen(fd);
            at += entry->d_reclen;
        }
    }
    ::close(list);
    if (got == 0) return true;
    givenCount = 0;
    return false;
}

// Runs before the constructors of every other object of the program.
__attribute__((constructor(101))) void noteGivenDescriptors() {
    if (noteListedDescriptors()) return;
    for (int fd = 0; fd <= kHighestLooked; ++fd) noteIfOpen(fd);
}

}  // namespace

bool wasGivenAtStart(int fd) {
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0) return false;
    for (std::size_t index = 0; index < givenCount; ++index) {
        const GivenDescriptor& noted = given[index];
        if (noted.fd == fd) return noted.device == status.st_dev && noted.node == status.st_ino;
    }
    return false;
}

}  // namespace platform
