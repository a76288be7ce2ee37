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
// name once the name is its own (created with O_EXCL) and before it writes
// the secret there, and releases it after removing it. A name is always
// reached through the descriptor of the folder it was made in, never by a
// path: another user who may rename in a folder above (a TMPDIR of theirs)
// never steers a removal to a name of their choice. A program is registered
// while it is ours to reap, and released before its reap
// (reapRegisteredProgram), so that no signal sends its end to a process
// that has taken its number since.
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

    // Registers the file `name` in the folder open as `folder`, unlinked
    // through that descriptor: a folder in which only we can change our
    // names (ours alone, or a sticky one). Or the empty folder `name` under
    // the folder open as `parent`, removed through that descriptor after
    // every file, and only while the name is still the folder open as
    // `folder` (removeFolderIfStill). The descriptors stay the caller's and
    // must stay open until the release. registered() is false when the
    // table is full or `name` is not one path element: the caller must not
    // put its secret there.
    static EndingCleanup removeFileIn(int folder, const std::string& name);
    static EndingCleanup removeFolderIn(int parent, const std::string& name, int folder);
    // Registers a started program, sent `signal` at such an end: SIGKILL
    // for an outside program, SIGTERM for one of ours that removes its own
    // secrets when it is ended. Unregistered when the table is full.
    static EndingCleanup endProgram(pid_t pid, int signal = SIGKILL);

    bool registered() const { return slot_ >= 0; }
    // Forgets the entry without acting on it: its owner removed the name,
    // or its program has ended and is about to be reaped. Safe to call
    // twice. False when a handler had taken the entry already: it acts on
    // it and ends the process.
    bool release();

private:
    explicit EndingCleanup(int slot) : slot_(slot) {}
    int slot_ = -1;
};

// Removes the empty folder `name` under the folder open as `parent` when
// that name is still the folder open as `folder` (its device and inode): a
// folder another user has put in its place, after a rename of ours, is left
// alone. Never follows a link. False when nothing was removed.
// Async-signal-safe.
bool removeFolderIfStill(int parent, const char* name, int folder) noexcept;

// waitpid(pid, &status, options) for a program registered as `ending`
// (endProgram): once the program has ended, the entry is released while the
// ended program still holds its number, and only then is it reaped; a
// signal at any point in between finds no entry, or a number nobody else
// can have. The result is waitpid's: `pid` once reaped, 0 (WNOHANG) while it
// runs, -1 with errno (EINTR: try again; ECHILD: not ours to reap, the entry
// is released then too). Blocks as waitpid does.
pid_t reapRegisteredProgram(pid_t pid, int& status, int options, EndingCleanup& ending);

// Called with the program's number just after reapRegisteredProgram has
// reaped it, so that a test can hand the number to another process and
// send a signal there; null for none.
void setReapedHookForTesting(void (*hook)(pid_t));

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
