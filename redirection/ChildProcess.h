// Starting the outside programs of the redirection sessions (the terminal
// program, a TLS helper, the viewers): an argument vector handed to
// posix_spawn as it is, never through a shell, so no argument can change what
// runs. Nothing here prints; the callers report a missing program or a
// failed start.
#pragma once

#include "platform/EndingCleanup.h"

#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include <sys/types.h>

namespace vantrel {

// One outside program, launched at most once.
struct ChildProcess {
    // Argument 0 is the program: a path, or a bare name looked up on PATH.
    std::vector<std::string> arguments;
    // Zero until a launch succeeds.
    pid_t processId = 0;
    // The errno of a failed launch (ENOENT for a missing program), else 0.
    int launchError = 0;
    // "NAME=value" entries the program gets on top of the caller's
    // environment (replacing a variable of the same name), for what must not
    // show on its command line; a bare "NAME" removes that variable.
    std::vector<std::string> environmentAdditions{};
    // Not -1: the program's standard output and error go to this descriptor
    // and its standard input is /dev/null, for a run whose output is read
    // rather than shown. It stays ours.
    int outputDescriptor = -1;
    // What a signal that ends us at once (a second Ctrl+C) sends the
    // launched program while it is ours to reap: SIGKILL, so that no outside
    // program runs on without us; SIGTERM for one of ours that must remove
    // its own secrets as it ends.
    int endingSignal = SIGKILL;
    // That registration (platform/EndingCleanup.h), from the launch until
    // the program is reaped.
    platform::EndingCleanup ending{};
};

// Starts the program with the caller's environment (and the additions), standard streams
// (but as outputDescriptor says) and working folder, and registers it to be ended
// (endingSignal) by a signal that ends us at once. The process id, or -1 for an empty
// vector or a failed start.
std::int32_t launchProcess(ChildProcess& child);

// Runs the program in this process's place, with the caller's environment
// (and the additions), standard streams and working folder, and no other
// descriptor of ours; outputDescriptor is not applied. Returns only when
// that failed, with launchError set (ENOENT for an empty vector).
void execProcess(ChildProcess& child);

// Waits without a time-out for the launched program to end. Its exit code; a
// program ended by a signal gives 128 plus the signal number, a failed wait 0.
// On a thread that may be interrupted (platform/Interruption.h) an
// interruption ends the program (SIGTERM, SIGKILL after 5 seconds) and throws
// platform::EInterrupted.
std::uint32_t waitProcess(ChildProcess& child);

// How a waited-for program ended, where an exit code and a signal must be told apart.
struct ProcessEnd {
    // Killed by a signal: `value` is the signal's number; else the exit code.
    bool signalled = false;
    int value = 0;
};

// waitProcess with the end as it was: a failed wait gives exit code 0.
ProcessEnd waitProcessEnd(ChildProcess& child);

// True when the path is not empty and names something that exists (a
// folder counts).
bool fileExists(const std::string& path);

// Why the program at `path` cannot be started, as the system answers a trial
// start of it (platform/ProgramStartProbe.h: the kernel's execve and the
// program's loader, the program ended at its entry point). Where the system
// gives no verdict (it forbids tracing), judged from the file as execve
// judges it (ProgramFormat.h). Empty when it starts; else the reason, such as
// "it is a folder", "it may not be executed (mode 0644: ...)", "its
// interpreter /x does not exist" or "the system does not start it: ...".
std::string programRunRefusal(const std::string& path);

// What a trial start of a program found: why it cannot be started (as
// programRunRefusal), and the shared libraries it links: those its loader
// mapped, or where the system gives no trial, those its files name
// (ProgramLibraries.h). A reading of the files that met one of its bounds
// says which in `libraryLimit`: the libraries cannot be told then, and
// `libraries` holds those read before it.
struct ProgramRunCheck {
    std::string refusal;
    std::vector<std::string> libraries;
    std::string libraryLimit{};
};
ProgramRunCheck checkProgramRun(const std::string& path);

// The reason of a launch that failed (the child's launchError), with what
// was found wrong with the program when something was.
std::string launchFailureText(const ChildProcess& child);

// The value of PATH; empty when it is not set.
std::string pathEnvironment();

// Whether a program of that name is present: a name with a slash is a path
// tested as it is; a bare name is looked for in each non-empty PATH entry,
// with no extension tried.
bool findInPath(const std::string& name);

}  // namespace vantrel
