// Opening the served image.
#include "platform/scsi/ServedImage.h"

#include <cerrno>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>

namespace platform::scsi {

namespace {

bool servableKind(mode_t mode) { return S_ISREG(mode) || S_ISBLK(mode); }

const char* nodeKindName(mode_t mode)
{
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISSOCK(mode)) return "a socket";
    return "of another kind";
}

// A block device opened again as an open that may wait would open it (the
// media check of an optical drive, its door locked while it is served),
// through the descriptor: the same device, whatever the name holds now.
int reopenBlocking(int fd)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const int again = ::open(self.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (again >= 0 || errno != ENOENT) {
        return again;
    }
    // No /proc: the descriptor itself, made blocking.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        return -1;
    }
    return ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
}

}  // namespace

std::string servedImageRefusal(const std::string& path, mode_t mode)
{
    if (servableKind(mode)) {
        return {};
    }
    return path + " is not a regular file or a block device (it is " + nodeKindName(mode) + ")";
}

ServedImage openServedImage(const std::string& path)
{
    ServedImage image;
    struct stat named {};
    if (::stat(path.c_str(), &named) != 0) {
        image.errorCode = errno;
        return image;
    }
    image.refusal = servedImageRefusal(path, named.st_mode);
    if (!image.refusal.empty()) {
        return image;
    }
    platform::net::OwnedSocket opened(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!opened || ::fstat(opened.get(), &image.info) != 0) {
        image.errorCode = errno;
        return image;
    }
    image.refusal = servedImageRefusal(path, image.info.st_mode);
    if (!image.refusal.empty()) {
        return image;
    }
    if (S_ISREG(image.info.st_mode)) {
        const int flags = ::fcntl(opened.get(), F_GETFL);
        if (flags < 0 || ::fcntl(opened.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
            image.errorCode = errno;
            return image;
        }
        image.size = static_cast<std::uint64_t>(image.info.st_size);
        image.fd = std::move(opened);
        return image;
    }
    platform::net::OwnedSocket device(reopenBlocking(opened.get()));
    if (!device) {
        image.errorCode = errno;
        return image;
    }
    std::uint64_t size = 0;
    if (::ioctl(device.get(), BLKGETSIZE64, &size) != 0) {
        size = 0;
    }
    image.size = size;
    image.fd = std::move(device);
    return image;
}

}  // namespace platform::scsi
