#include "redirection/ChildProcess.h"

#include "platform/Clock.h"
#include "platform/Interruption.h"
#include "platform/ProgramStartProbe.h"
#include "platform/net/OwnedSocket.h"
#include "redirection/ProgramFormat.h"
#include "redirection/ProgramLibraries.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <system_error>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vantrel {

namespace {

// The caller's environment without the variables the additions set or
// remove, then the additions that set one; the pointers stay valid as long as
// `additions` and environ do.
std::vector<char*> childEnvironment(std::vector<std::string>& additions)
{
    std::vector<char*> entries;
    if (additions.empty()) {
        return entries;
    }
    auto replaced = [&additions](const char* entry) {
        for (const std::string& addition : additions) {
            const std::size_t nameLength = std::min(addition.find('='), addition.size());
            if (std::strncmp(entry, addition.c_str(), nameLength) == 0 && entry[nameLength] == '=') {
                return true;
            }
        }
        return false;
    };
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        if (!replaced(*entry)) {
            entries.push_back(*entry);
        }
    }
    for (std::string& addition : additions) {
        if (addition.find('=') != std::string::npos) entries.push_back(addition.data());
    }
    entries.push_back(nullptr);
    return entries;
}

// What the program is handed besides its words: our standard input, output
// and error (or the child's own output descriptor and /dev/null), and no
// other descriptor. Ours that a library opened without close-on-exec (the
// management connection's socket, a log) are not the program's to hold.
class SpawnActions {
public:
    explicit SpawnActions(const ChildProcess& child)
    {
        ready_ = ::posix_spawn_file_actions_init(&actions_) == 0 && redirect(child.outputDescriptor) &&
                 ::posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1) == 0;
    }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    ~SpawnActions() { ::posix_spawn_file_actions_destroy(&actions_); }
    const posix_spawn_file_actions_t* get() const { return ready_ ? &actions_ : nullptr; }

private:
    bool redirect(int output)
    {
        if (output < 0) return true;
        return ::posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0) == 0 &&
               ::posix_spawn_file_actions_adddup2(&actions_, output, STDOUT_FILENO) == 0 &&
               ::posix_spawn_file_actions_adddup2(&actions_, output, STDERR_FILENO) == 0;
    }

    posix_spawn_file_actions_t actions_{};
    bool ready_ = false;
};

// SIGCHLD left ignored by whoever started us (`trap '' CHLD`) has the system
// reap our programs by itself, and the wait for one then loses its end (a
// failure would read as success): its ends are ours to wait for.
void keepChildEnds()
{
    struct sigaction current {};
    if (::sigaction(SIGCHLD, nullptr, &current) != 0) return;
    if (current.sa_handler != SIG_IGN && (current.sa_flags & SA_NOCLDWAIT) == 0) return;
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    ::sigaction(SIGCHLD, &standard, nullptr);
}

// Every signal blocked on this thread while it lives, and the attributes
// that start a program with the mask from before. Where either cannot be
// had, nothing is held and the attributes are null: the launch goes on as
// before, without the hold.
class SignalsHeld {
public:
    SignalsHeld()
    {
        if (::posix_spawnattr_init(&attributes_) != 0) return;
        initialized_ = true;
        sigset_t all;
        sigfillset(&all);
        if (::pthread_sigmask(SIG_BLOCK, &all, &before_) != 0) return;
        held_ = ::posix_spawnattr_setsigmask(&attributes_, &before_) == 0 &&
                ::posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK) == 0;
        if (!held_) ::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
    }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;
    ~SignalsHeld()
    {
        if (held_) ::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
        if (initialized_) ::posix_spawnattr_destroy(&attributes_);
    }
    const posix_spawnattr_t* spawnAttributes() const { return held_ ? &attributes_ : nullptr; }

private:
    posix_spawnattr_t attributes_{};
    sigset_t before_{};
    bool initialized_ = false;
    bool held_ = false;
};

constexpr auto kChildPoll = std::chrono::milliseconds(100);
constexpr auto kChildGrace = std::chrono::seconds(5);

// The program's end, blocking: the pid that ended, or -1. Its entry
// (`ending`) goes before the reap, never after (reapRegisteredProgram).
pid_t reap(pid_t pid, int& status, platform::EndingCleanup& ending)
{
    pid_t ended = 0;
    do {
        ended = platform::reapRegisteredProgram(pid, status, 0, ending);
    } while (ended < 0 && errno == EINTR);
    return ended;
}

// The command is interrupted: the program is asked to end, then made to.
void endChild(pid_t pid, platform::EndingCleanup& ending)
{
    const platform::InterruptDeferral deferral;
    ::kill(pid, SIGTERM);
    int status = 0;
    for (auto waited = std::chrono::milliseconds(0); waited < kChildGrace; waited += kChildPoll) {
        if (platform::reapRegisteredProgram(pid, status, WNOHANG, ending) != 0) {
            return;
        }
        platform::clock().sleepFor(kChildPoll);
    }
    ::kill(pid, SIGKILL);
    reap(pid, status, ending);
}

// Sleeps until the program whose pidfd is `handle` has ended (false) or a
// signal has arrived (true).
bool interruptedBeforeEnd(int handle)
{
    return platform::waitReadableUnlessInterrupted(handle, std::chrono::steady_clock::time_point::max()) ==
           platform::WaitEnd::Interrupted;
}

// As reap, on a thread that may be interrupted: an interruption ends the
// program and throws platform::EInterrupted. The wait sleeps on the
// program's pidfd beside the interruption's descriptor, so its end is seen
// when it comes and a session of hours wakes us for nothing; where the
// system gives no pidfd it looks every kChildPoll.
pid_t reapUnlessInterrupted(pid_t pid, int& status, platform::EndingCleanup& ending)
{
    // Debian's C library declares pidfd_open without C linkage for C++.
    const platform::net::OwnedSocket handle(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    for (;;) {
        const pid_t ended = platform::reapRegisteredProgram(pid, status, WNOHANG, ending);
        if (ended != 0 && !(ended < 0 && errno == EINTR)) {
            // The user's Ctrl+C reaches the program too (the terminal's
            // process group) and may end it before this wait wakes: that end
            // is the interruption's. Our signal is pending before the
            // program's end can be seen, so it is known here.
            platform::throwIfInterrupted();
            return ended;
        }
        if (handle ? interruptedBeforeEnd(handle.get()) : platform::sleepUnlessInterrupted(kChildPoll)) {
            endChild(pid, ending);
            platform::throwIfInterrupted();
        }
    }
}

// The program's words as the system call takes them; valid as long as the
// child's arguments are.
std::vector<char*> argumentVector(ChildProcess& child)
{
    std::vector<char*> argv;
    argv.reserve(child.arguments.size() + 1);
    for (std::string& argument : child.arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    return argv;
}

// What we printed so far reaches our output before the program's, and is
// not lost if we are ended while it runs (a pipe or file holds it in our
// buffer until then).
void flushOurOutput()
{
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
}

}  // namespace

std::int32_t launchProcess(ChildProcess& child)
{
    if (child.arguments.empty()) {
        return -1;
    }
    std::vector<char*> argv = argumentVector(child);
    std::vector<char*> environment = childEnvironment(child.environmentAdditions);
    flushOurOutput();
    keepChildEnds();
    pid_t pid = 0;
    const SpawnActions actions(child);
    // No signal between the start and the registration: one that ends us
    // there would leave the program running. The program starts with the
    // mask we had.
    const SignalsHeld held;
    child.launchError = ::posix_spawnp(&pid, argv[0], actions.get(), held.spawnAttributes(), argv.data(),
                                       child.environmentAdditions.empty() ? environ : environment.data());
    if (child.launchError != 0) {
        return -1;
    }
    child.processId = pid;
    child.ending = platform::EndingCleanup::endProgram(pid, child.endingSignal);
    return static_cast<std::int32_t>(pid);
}

void execProcess(ChildProcess& child)
{
    if (child.arguments.empty()) {
        child.launchError = ENOENT;
        return;
    }
    std::vector<char*> argv = argumentVector(child);
    std::vector<char*> environment = childEnvironment(child.environmentAdditions);
    flushOurOutput();
    // As for a launched program: ours beyond the standard three are not its
    // to hold. Only marked, so that they are still ours should the exec fail.
    ::close_range(STDERR_FILENO + 1, ~0U, CLOSE_RANGE_CLOEXEC);
    ::execvpe(argv[0], argv.data(), child.environmentAdditions.empty() ? environ : environment.data());
    child.launchError = errno;
}

std::uint32_t waitProcess(ChildProcess& child)
{
    const ProcessEnd end = waitProcessEnd(child);
    return static_cast<std::uint32_t>(end.signalled ? 128 + end.value : end.value);
}

ProcessEnd waitProcessEnd(ChildProcess& child)
{
    if (child.processId <= 0) {
        return {};
    }
    int status = 0;
    pid_t ended = 0;
    if (platform::interruptibleHere()) {
        try {
            ended = reapUnlessInterrupted(child.processId, status, child.ending);
        } catch (const platform::EInterrupted&) {
            child.processId = 0;
            child.ending.release();
            throw;
        }
    } else {
        ended = reap(child.processId, status, child.ending);
    }
    // Released by the reap, or not ours to reap: its number may name
    // another process now.
    child.ending.release();
    if (ended != child.processId) {
        return {};
    }
    child.processId = 0;
    if (WIFEXITED(status)) {
        return {false, WEXITSTATUS(status)};
    }
    if (WIFSIGNALED(status)) {
        return {true, WTERMSIG(status)};
    }
    return {};
}

bool fileExists(const std::string& path)
{
    if (path.empty()) {
        return false;
    }
    std::error_code error;
    return std::filesystem::exists(path, error) && !error;
}

std::string programRunRefusal(const std::string& path) { return checkProgramRun(path).refusal; }

ProgramRunCheck checkProgramRun(const std::string& path)
{
    platform::ProgramStartVerdict verdict = platform::probeProgramStart(path);
    if (verdict.kind == platform::ProgramStartVerdict::Kind::Starts) return {{}, std::move(verdict.mappedFiles)};
    // The file's own reading names the part at fault where it sees one ("its
    // interpreter /x does not exist"); the system's word otherwise.
    std::string reason = examineProgram(path).reason;
    if (reason.empty() && verdict.kind == platform::ProgramStartVerdict::Kind::Refused) {
        return {"the system does not start it: " + verdict.reason, {}};
    }
    if (!reason.empty()) return {std::move(reason), {}};
    ProgramLibraries read = readProgramLibraries(path);
    return {{}, std::move(read.libraries), std::move(read.limit)};
}

std::string launchFailureText(const ChildProcess& child)
{
    const std::string text = std::strerror(child.launchError != 0 ? child.launchError : EINVAL);
    // execve's number alone names the program for what its interpreter or
    // its loader lacks.
    if (child.arguments.empty()) return text;
    const std::string& program = child.arguments.front();
    const ProgramLookup found = lookUpProgram(program);
    if (found.reason.empty() || !fileExists(found.path)) return text;
    return text + " (" + (found.path == program ? "" : found.path + ": ") + found.reason + ")";
}

std::string pathEnvironment()
{
    const char* value = std::getenv("PATH");
    return value != nullptr ? std::string(value) : std::string();
}

bool findInPath(const std::string& name)
{
    if (name.empty()) {
        return false;
    }
    if (name.find('/') != std::string::npos) {
        return fileExists(name);
    }
    const std::string path = pathEnvironment();
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find(':', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        if (end > start && fileExists((std::filesystem::path(path.substr(start, end - start)) / name).string())) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

}  // namespace vantrel
