#include "platform/EndingCleanup.h"

#include <array>
#include <atomic>
#include <climits>
#include <cstring>
#include <mutex>

#include <pthread.h>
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
    char path[PATH_MAX] = {};
};

// A session holds a password file or a block and one or two programs; the
// table's bound is far above that.
constexpr std::size_t kSlots = 32;
std::array<Slot, kSlots> slots;
std::atomic<int> registeredCount{0};
std::atomic<bool> ending{false};
std::mutex handlerMutex;

int claim(Kind kind, const std::string& path, pid_t pid, int signal)
{
    if (path.size() >= PATH_MAX) return -1;
    for (std::size_t index = 0; index < slots.size(); ++index) {
        Slot& slot = slots[index];
        int expected = Free;
        if (!slot.state.compare_exchange_strong(expected, Filling)) continue;
        slot.kind = kind;
        slot.owner = ::getpid();
        slot.pid = pid;
        slot.signal = signal;
        std::memcpy(slot.path, path.c_str(), path.size() + 1);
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

EndingCleanup EndingCleanup::removeFile(const std::string& path) { return EndingCleanup(claim(Kind::File, path, 0, 0)); }

EndingCleanup EndingCleanup::removeFolder(const std::string& path)
{
    return EndingCleanup(claim(Kind::Folder, path, 0, 0));
}

EndingCleanup EndingCleanup::endProgram(pid_t pid, int signal)
{
    return EndingCleanup(pid > 0 ? claim(Kind::Program, {}, pid, signal) : -1);
}

void EndingCleanup::release()
{
    if (slot_ < 0) return;
    int expected = Ready;
    // Taken: a handler acts on it and ends the process; it stays so.
    if (slots[static_cast<std::size_t>(slot_)].state.compare_exchange_strong(expected, Free) &&
        --registeredCount == 0) {
        settleEndingCleanup();
    }
    slot_ = -1;
}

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
                ::unlink(slot.path);
                break;
            case Kind::Folder:
                ::rmdir(slot.path);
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
