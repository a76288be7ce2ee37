// The descriptors the process was started with: what its caller opened for it
// (standard output, a file a shell opened as 4>FILE). A name such as
// /dev/fd/N reaches any descriptor the process holds, its own log and dump
// among them; only those it was given are the caller's to name. They are
// noted before any code of ours runs (a constructor of the earliest rank),
// from the system's list of them (/proc/self/fd); where /proc is not
// mounted, by trying each number up to 1023. One above 1023 is never taken
// for given.
#pragma once

namespace platform {

// True when `fd` was open when the process started and still reaches the
// file it reached then (one closed since and its number reused is not).
bool wasGivenAtStart(int fd);

}  // namespace platform
