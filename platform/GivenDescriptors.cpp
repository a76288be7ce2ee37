#include "platform/GivenDescriptors.h"

#include <array>
#include <cstddef>

#include <sys/stat.h>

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

// Runs before the constructors of every other object of the program.
__attribute__((constructor(101))) void noteGivenDescriptors() {
    for (int fd = 0; fd <= kHighestLooked; ++fd) {
        struct stat status {};
        if (::fstat(fd, &status) == 0) given[givenCount++] = {fd, status.st_dev, status.st_ino};
    }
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
