// Whether the system starts a program, asked of the system itself rather
// than judged from the file: the program is started under ptrace, so that
// the kernel's execve (with its "#!" chain and binary formats) and then the
// program's loader (its interpreter, its shared libraries) give their own
// verdict, and it is ended at its entry point, before its own code has run
// (but for what the loader runs of it first: its pre-initialisers and IFUNC
// resolvers). The redirection starts ask here (through programRunRefusal)
// before they change anything on the managed system, so that a program the
// system would refuse is found first.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace platform {

struct ProgramStartVerdict {
    enum class Kind {
        // The program reached its entry point.
        Starts,
        // The kernel or the loader refused it: `reason`, and `error` for the
        // kernel's errno (0 when the loader or a signal ended it).
        Refused,
        // No verdict could be had here (ptrace forbidden by the system, a
        // processor without a known breakpoint, a loader that did not end in
        // time): `reason` says why, and the caller judges the file itself.
        Unknown,
    };
    Kind kind = Kind::Unknown;
    int error = 0;
    std::string reason;
    // Starts: the files mapped into the program at its stop (its own image,
    // its loader and every shared library the loader brought in), each
    // once, so that a caller can tell what the program links without a
    // reading of its own that might differ from the loader's.
    std::vector<std::string> mappedFiles;
};

// A loader that has not brought the program to its entry point by then (a
// library on a file system that hangs) gives no verdict: the start itself
// then tells.
inline constexpr std::chrono::seconds kProgramStartProbeTime{10};

// Starts `path` (no arguments, this process's environment, standard input
// /dev/null, its output kept for the reason, none of our other descriptors)
// and ends it at its entry point; the libraries' initialisers have run by
// then, the program's code has not (but as said above).
// Blocks until the verdict, at most `limit` (then Unknown): the trial runs on
// a thread of its own, which waits in the kernel for each of the child's
// steps, and the caller's thread for the verdict alone. Leaves no process
// behind. On an interruptible thread (platform/Interruption.h) a signal ends
// the trial and throws platform::EInterrupted.
ProgramStartVerdict probeProgramStart(const std::string& path,
                                      std::chrono::steady_clock::duration limit = kProgramStartProbeTime);

}  // namespace platform
