// Looking at a name we are to write to without being led astray. The folder
// the name stands in is opened once, and the node at the name is looked at and
// opened through it without following a link, so what is checked is what is
// written. Another user's node is not fed where others may put nodes (a
// folder its group or everyone may write to: /tmp, a team folder): its owner
// would read what we write.
#pragma once

#include "platform/net/OwnedSocket.h"

#include <functional>
#include <string>
#include <string_view>

#include <sys/stat.h>

namespace platform {

// The descriptor that `path` reaches when it is one of the names through which
// a process reaches a descriptor it already holds (/dev/stdin, /dev/stdout,
// /dev/stderr, /dev/fd/N, /proc/self/fd/N, /proc/PID/fd/N with our own PID).
// -1 for any other name.
int ownDescriptorNamed(std::string_view path);

// A new descriptor of the same open file as `fd`, close-on-exec: its offset,
// its append mode and its file are shared, so what is written through it
// lands as through `fd`. Only a descriptor the process was started with (its
// caller's shell opened it for us, GivenDescriptors.h). -1 with errno (EBADF:
// no such descriptor, or one the process opened itself; EISDIR).
int duplicateOwnDescriptor(int fd);

// Whether a node of this kind is fed as it is (its reader or its device is
// the point): a FIFO, a socket, a character device.
bool isFedAsItIs(mode_t mode);

class OutputName {
public:
    // Opens the folder `path` stands in; error() tells when that failed
    // (EISDIR when the name ends in a slash). Blocks only on the file system.
    explicit OutputName(const char* path);

    int error() const { return error_; }
    int folder() const { return folder_.get(); }
    const std::string& base() const { return base_; }

    // The node at the name, a link not followed: 0, or the errno (ENOENT:
    // nothing there).
    int look(struct stat& status) const;

    // Whether what we write may go into the node `status` found at the name:
    // 0, or the errno of the refusal. A regular file only when it is ours with
    // a single name (EPERM, EMLINK); a FIFO, socket or character device when
    // it is ours or the folder takes no other user's nodes (EPERM); a link
    // never (ELOOP); a folder (EISDIR) or anything else (ENODEV) never.
    int admits(const struct stat& status) const;

    // Opens the name with `flags` (O_CREAT makes a regular file, mode 0600),
    // never following a link and never waiting for a FIFO's reader (ENXIO),
    // and keeps the descriptor only when admits() its node: the node is held
    // without being opened (O_PATH) and judged, and only the node judged is
    // then opened (through /proc/self/fd), so another user's FIFO or device
    // put at the name meanwhile is never opened; what was opened is judged
    // again. The descriptor is left non-blocking. -1 with errno on failure;
    // the caller closes it.
    int open(int flags) const;

    // 0 when what we write may go into the node described, else the errno of
    // the refusal.
    using Judge = std::function<int(const struct stat&)>;

    // As open(flags), the node judged by `judge` in place of admits(): for a
    // writer with rules of its own (the viewer's log takes nothing but a
    // regular file). The node is held, judged, and only then opened, all the
    // same.
    int open(int flags, const Judge& judge) const;

    // Removes the name. 0 or the errno.
    int remove() const;

private:
    int holdOrMake(int flags, bool& made) const;
    int openJudged(int held, int flags, const Judge& judge) const;
    int openHeld(int held, int flags) const;

    net::OwnedSocket folder_;
    std::string base_;
    bool othersAddNodes_ = false;
    int error_ = 0;
};

}  // namespace platform
