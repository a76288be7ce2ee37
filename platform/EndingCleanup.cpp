#include "platform/EndingCleanup.h"

#include <array>
#include <atomic>
#include <climits>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

namespace {

static_assert(std::atomic<int>::is_always_lock_free, "the handlers read and take the slots");

// A slot's life: Free, Filling (its owner writes it), Ready (a handler may
// act on it), then Free again on release, or Taken by a handler, which
// keeps it: the process ends after it.
enum State : int { Free, Filling, Ready, Taken };
enum class Kind : int { File, Folder, Program };

struct Slot {
    std::atomic<int> state{Free};
    Kind kind = Kind::File;
    // Who registered it: a child between fork and exec runs our handlers
    // on our table, and must not act on its parent's entries.
    pid_t owner = 0;
    pid_t pid = 0;
    int signal = 0;
    // The folder the name is in, and for a folder its own descriptor.
    int at = -1;
    int self = -1;
    char name[NAME_MAX + 1] = {};
};

// A session holds a password file or a block and one or two programs; the
// table's bound is far above that.
constexpr std::size_t kSlots = 32;
std::array<Slot, kSlots> slots;
std::atomic<int> registeredCount{0};
std::atomic<bool> ending{false};
std::mutex handlerMutex;

struct CleanupEntry {
    Kind kind;
    int at = -1;
    int self = -1;
    std::string name{};
    pid_t pid = 0;
    int signal = 0;
};

bool oneElement(const std::string& name)
{
    return !name.empty() && name.size() <= NAME_MAX && name != "." && name != ".." &&
           name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

void (*reapedHook)(pid_t) = nullptr;

int claim(const CleanupEntry& entry)
{
    for (std::size_t index = 0; index < slots.size(); ++index) {
        Slot& slot = slots[index];
        int expected = Free;
        if (!slot.state.compare_exchange_strong(expected, Filling)) continue;
        slot.kind = entry.kind;
        slot.owner = ::getpid();
        slot.pid = entry.pid;
        slot.signal = entry.signal;
        slot.at = entry.at;
        slot.self = entry.self;
        std::memcpy(slot.name, entry.name.c_str(), entry.name.size() + 1);
        slot.state.store(Ready);
        ++registeredCount;
        settleEndingCleanup();
        return static_cast<int>(index);
    }
    return -1;
}

extern "C" void onEndingSignal(int signal) { endProcessAfterCleanup(signal); }

// The signals whose default action ends the process, SIGKILL and SIGSTOP
// aside (no handler sees them) and SIGTRAP (a debugger's).
bool endsByDefault(int signal)
{
    switch (signal) {
    case SIGHUP: case SIGINT: case SIGQUIT: case SIGILL: case SIGABRT: case SIGBUS: case SIGFPE:
    case SIGUSR1: case SIGSEGV: case SIGUSR2: case SIGPIPE: case SIGALRM: case SIGTERM: case SIGSTKFLT:
    case SIGXCPU: case SIGXFSZ: case SIGVTALRM: case SIGPROF: case SIGIO: case SIGPWR: case SIGSYS:
        return true;
    default:
        return signal >= SIGRTMIN && signal <= SIGRTMAX;
    }
}

}  // namespace

EndingCleanup& EndingCleanup::operator=(EndingCleanup&& other) noexcept
{
    if (this != &other) {
        release();
        slot_ = other.slot_;
        other.slot_ = -1;
    }
    return *this;
}

EndingCleanup EndingCleanup::removeFileIn(int folder, const std::string& name)
{
    if (folder < 0 || !oneElement(name)) return EndingCleanup();
    return EndingCleanup(claim({.kind = Kind::File, .at = folder, .name = name}));
}

EndingCleanup EndingCleanup::removeFolderIn(int parent, const std::string& name, int folder)
{
    if (parent < 0 || folder < 0 || !oneElement(name)) return EndingCleanup();
    return EndingCleanup(claim({.kind = Kind::Folder, .at = parent, .self = folder, .name = name}));
}

EndingCleanup EndingCleanup::endProgram(pid_t pid, int signal)
{
    return EndingCleanup(pid > 0 ? claim({.kind = Kind::Program, .pid = pid, .signal = signal}) : -1);
}

bool EndingCleanup::release()
{
    if (slot_ < 0) return true;
    int expected = Ready;
    // Taken: a handler acts on it and ends the process; it stays so.
    const bool released = slots[static_cast<std::size_t>(slot_)].state.compare_exchange_strong(expected, Free);
    if (released && --registeredCount == 0) settleEndingCleanup();
    slot_ = -1;
    return released;
}

bool removeFolderIfStill(int parent, const char* name, int folder) noexcept
{
    struct stat ours {};
    struct stat named {};
    if (::fstat(folder, &ours) != 0 || ::fstatat(parent, name, &named, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (ours.st_dev != named.st_dev || ours.st_ino != named.st_ino) return false;
    return ::unlinkat(parent, name, AT_REMOVEDIR) == 0;
}

pid_t reapRegisteredProgram(pid_t pid, int& status, int options, EndingCleanup& ending)
{
    // Seen ended but left unreaped (WNOWAIT): its number stays its own, and
    // so no other process's, until the entry that names it is gone.
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT | (options & WNOHANG)) != 0) {
        if (errno != EINTR) ending.release();
        return -1;
    }
    if (info.si_pid == 0) return 0;
    if (!ending.release()) {
        // A handler on another thread has taken the entry and is about to
        // signal this number: it stays the program's until the process ends,
        // which that handler does next.
        for (;;) ::pause();
    }
    pid_t reaped = 0;
    do {
        reaped = ::waitpid(pid, &status, options | WNOHANG);
    } while (reaped < 0 && errno == EINTR);
    if (reaped == pid && reapedHook != nullptr) reapedHook(pid);
    return reaped;
}

void setReapedHookForTesting(void (*hook)(pid_t)) { reapedHook = hook; }

void runEndingCleanup() noexcept
{
    const pid_t self = ::getpid();
    // Taken first, acted on after, so that a slot released and filled anew
    // meanwhile is never read half-written.
    std::array<Slot*, kSlots> taken{};
    std::size_t count = 0;
    for (Slot& slot : slots) {
        int expected = Ready;
        if (slot.state.compare_exchange_strong(expected, Taken)) taken[count++] = &slot;
    }
    // Files before their folders; the secrets before the programs that read them.
    for (const Kind kind : {Kind::File, Kind::Folder, Kind::Program}) {
        for (std::size_t index = 0; index < count; ++index) {
            const Slot& slot = *taken[index];
            if (slot.kind != kind || slot.owner != self) continue;
            switch (slot.kind) {
            case Kind::File:
                ::unlinkat(slot.at, slot.name, 0);
                break;
            case Kind::Folder:
                removeFolderIfStill(slot.at, slot.name, slot.self);
                break;
            case Kind::Program:
                ::kill(slot.pid, slot.signal);
                break;
            }
        }
    }
}

void endProcessAfterCleanup(int signal) noexcept
{
    sigset_t all;
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, nullptr);
    if (ending.exchange(true)) {
        // Another thread cleans up and ends the process; its end is ours.
        for (;;) ::pause();
    }
    runEndingCleanup();
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    ::sigaction(signal, &byDefault, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);
}

void settleEndingCleanup()
{
    const std::lock_guard<std::mutex> guard(handlerMutex);
    const bool wanted = registeredCount.load() > 0;
    for (int signal = 1; signal < NSIG; ++signal) {
        if (!endsByDefault(signal)) continue;
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) != 0) continue;
        struct sigaction next {};
        sigemptyset(&next.sa_mask);
        if (wanted && current.sa_handler == SIG_DFL) {
            // No other signal's handler may run inside this one on its thread:
            // it would wait for this end forever.
            sigfillset(&next.sa_mask);
            next.sa_handler = onEndingSignal;
        } else if (!wanted && current.sa_handler == onEndingSignal) {
            next.sa_handler = SIG_DFL;
        } else {
            continue;
        }
        ::sigaction(signal, &next, nullptr);
    }
}

}  // namespace platform
