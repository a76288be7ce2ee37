// The local image or device that a USB redirection serves (a device session,
// or the image server of folder redirection), opened for reading. It must be
// a regular file or a block device: a FIFO with no writer would hold an open
// for ever, a folder or a socket holds no image, and a character device's
// open may act on the device (a tape rewinds, a watchdog arms). Anything else
// is refused without being waited for, before the start changes anything.
#pragma once

#include "platform/net/OwnedSocket.h"

#include <cstdint>
#include <string>

#include <sys/stat.h>

namespace platform::scsi {

struct ServedImage {
    // Open for reading, blocking; empty after a failure.
    platform::net::OwnedSocket fd;
    // The descriptor's own status: what is read is what was judged.
    struct stat info {};
    // A file's size, a block device's whole size (0 when unknown).
    std::uint64_t size = 0;
    // The system's error number when the name could not be examined or opened.
    int errorCode = 0;
    // Why the name was refused, when it names neither kind: see servedImageRefusal.
    std::string refusal;
};

// Opens `path` (a symbolic link is followed to what it names). The name is
// examined first, and only a regular file or a block device is opened; the
// open never waits (no writer to wait for), and the kind is judged again on
// the opened descriptor, so a name swapped between the two is refused too.
// Blocking on the returned descriptor is as for a plain open: a block device
// is opened again through the descriptor itself, as an optical drive does
// its media check only for an open that may wait.
ServedImage openServedImage(const std::string& path);

// "PATH is not a regular file or a block device (it is a folder)", and the
// same with "a FIFO", "a character device", "a socket"; empty for a regular
// file or a block device.
std::string servedImageRefusal(const std::string& path, mode_t mode);

}  // namespace platform::scsi
