// What a signal that ends the process must not leave behind: a file or a
// folder that holds a secret, and a program we started that would run on
// without us. The orderly ends remove and end these themselves (their owners'
// destructors, the interruption's undo); this registry serves the ends that
// cut the rest short: a second SIGINT or SIGTERM, and any other signal whose
// default action ends the process. Their handlers remove every registered
// path and SIGKILL (or signal) every registered program, with
// async-signal-safe calls only, before the process ends by that signal.
//
// The table has a fixed size and holds plain bytes, so a handler reads it on
// any thread without a lock or an allocation. An owner registers a secret's
// path once the path is its own (created with O_EXCL or mkdtemp) and before
// it writes the secret there, and releases it after removing it; a program
// is registered while it is ours to reap.
#pragma once

#include <csignal>
#include <string>

#include <sys/types.h>

namespace platform {

class EndingCleanup {
public:
    // Nothing registered.
    EndingCleanup() = default;
    ~EndingCleanup() { release(); }
    EndingCleanup(EndingCleanup&& other) noexcept : slot_(other.slot_) { other.slot_ = -1; }
    EndingCleanup& operator=(EndingCleanup&& other) noexcept;
    EndingCleanup(const EndingCleanup&) = delete;
    EndingCleanup& operator=(const EndingCleanup&) = delete;

    // Registers a file (unlinked) or an empty folder (removed; run after
    // every file). registered() is false when the table is full or the path
    // longer than it takes: the caller must not put its secret there.
    static EndingCleanup removeFile(const std::string& path);
    static EndingCleanup removeFolder(const std::string& path);
    // Registers a started program, sent `signal` at such an end: SIGKILL
    // for an outside program, SIGTERM for one of ours that removes its own
    // secrets when it is ended. Unregistered when the table is full.
    static EndingCleanup endProgram(pid_t pid, int signal = SIGKILL);

    bool registered() const { return slot_ >= 0; }
    // Forgets the entry without acting on it: its owner removed the path or
    // reaped the program. Safe to call twice.
    void release();

private:
    explicit EndingCleanup(int slot) : slot_(slot) {}
    int slot_ = -1;
};

// Removes every registered file, then every registered folder, then signals
// every registered program, each once; entries registered by another
// process (a child between its fork and its exec) are left alone.
// Async-signal-safe.
void runEndingCleanup() noexcept;

// For a signal handler whose signal is to end the process: runs the
// cleanup, then ends the process by `signal` (its default action). Only the
// first thread to get here does so; any other waits for that end. Blocks
// every signal on its thread first. Async-signal-safe.
[[noreturn]] void endProcessAfterCleanup(int signal) noexcept;

// While anything is registered, puts the cleanup handler on every signal
// whose default action ends the process and that has neither a handler of
// its own nor SIG_IGN now; once nothing is, puts the default back where that
// handler still is. Registration and the last release call it; so does code
// that has just put a default disposition back (the last InterruptScope to
// close). Not for handlers.
void settleEndingCleanup();

}  // namespace platform
