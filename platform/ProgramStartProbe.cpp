#include "platform/ProgramStartProbe.h"

#include "platform/Interruption.h"
#include "platform/net/OwnedSocket.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include <elf.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// The most of the program's output (the loader's message) kept for the reason.
constexpr std::size_t kOutputLimit = 1024;

struct Pipe {
    net::OwnedSocket readEnd;
    net::OwnedSocket writeEnd;
    explicit Pipe(int flags)
    {
        std::array<int, 2> ends{-1, -1};
        if (::pipe2(ends.data(), flags) == 0) {
            readEnd = net::OwnedSocket(ends[0]);
            writeEnd = net::OwnedSocket(ends[1]);
        }
    }
    bool isOpen() const { return readEnd.get() >= 0; }
};

// What the child says when it did not get as far as the program.
struct ChildReport {
    enum Stage : int { Trace = 1, Exec = 2 };
    int stage = 0;
    int error = 0;
};

// Every descriptor above the standard three closed at the exec: ours that
// others opened without close-on-exec (a library's connection, a log) are
// not the program's. `limit` (this process's most) serves where the system
// lacks close_range.
void closeOthersAtExec(int limit)
{
    if (::close_range(STDERR_FILENO + 1, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
    for (int fd = STDERR_FILENO + 1; fd < limit; ++fd) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

// Signals reach the child, which shares our memory until its exec, only
// once none of our handlers is left in it to run there: each is set back to
// the default (as the exec would), then the mask the program is to start
// with is put back.
void defaultSignals(const sigset_t& mask)
{
    for (int signal = 1; signal < NSIG; ++signal) {
        struct sigaction action {};
        if (::sigaction(signal, nullptr, &action) != 0 || action.sa_handler == SIG_IGN) continue;
        if (action.sa_handler == SIG_DFL && (action.sa_flags & SA_SIGINFO) == 0) continue;
        action.sa_handler = SIG_DFL;
        action.sa_flags = 0;
        ::sigaction(signal, &action, nullptr);
    }
    ::pthread_sigmask(SIG_SETMASK, &mask, nullptr);
}

// Where the child says who it is while its parent is held in vfork, and
// whether the trial was ended before it could say so: one of the two always
// sees the other's word (both sequentially consistent), so that a child held
// up in its exec (a program on a file system that hangs) is still ended.
struct ChildNumber {
    std::atomic<pid_t> pid{0};
    std::atomic<bool> ending{false};
};

// The child's side, between vfork and execve: system calls only, nothing
// written that its parent reads but its number.
[[noreturn]] void runChild(char* const argv[], int report, int output, int input, pid_t parent, int limit,
                           const sigset_t& mask, ChildNumber& number)
{
    number.pid.store(::getpid());
    if (number.ending.load()) ::_exit(127);
    defaultSignals(mask);
    // Ended with us, should we end before the program is stopped.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);
    ::dup2(input, STDIN_FILENO);
    ::dup2(output, STDOUT_FILENO);
    ::dup2(output, STDERR_FILENO);
    closeOthersAtExec(limit);
    ChildReport said;
    if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) {
        said = {ChildReport::Trace, errno};
    } else {
        ::execve(argv[0], argv, environ);
        said = {ChildReport::Exec, errno};
    }
    [[maybe_unused]] const ssize_t written = ::write(report, &said, sizeof said);
    ::_exit(127);
}

std::string endText(int status)
{
    if (WIFEXITED(status)) return "exit code " + std::to_string(WEXITSTATUS(status));
    return std::string("signal ") + ::strsignal(WTERMSIG(status));
}

// What the program wrote (its loader's message), on one line of printable text.
std::string outputText(int fd)
{
    std::string text;
    std::array<char, 512> buffer{};
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got <= 0 || text.size() >= kOutputLimit) break;
        text.append(buffer.data(), static_cast<std::size_t>(got));
    }
    if (text.size() > kOutputLimit) text.resize(kOutputLimit);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    for (char& c : text) {
        if (c == '\n') {
            c = ' ';
        } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            c = '?';
        }
    }
    return text;
}

// The entry point of the image the kernel started (the interpreter's, for a
// script), from the vector the kernel handed it; its words are as wide as
// that image's class.
std::optional<std::uint64_t> entryPoint(pid_t pid)
{
    const std::string proc = "/proc/" + std::to_string(pid);
    const net::OwnedSocket exe(::open((proc + "/exe").c_str(), O_RDONLY | O_CLOEXEC));
    std::array<unsigned char, EI_NIDENT> ident{};
    if (exe.get() < 0 || ::read(exe.get(), ident.data(), ident.size()) != EI_NIDENT) return std::nullopt;
    const bool wide = ident[EI_CLASS] == ELFCLASS64;
#if !defined(__x86_64__)
    // A 32-bit image under this 64-bit build: only x86 has one breakpoint for both.
    if (!wide && sizeof(void*) == 8) return std::nullopt;
#endif
    const net::OwnedSocket auxv(::open((proc + "/auxv").c_str(), O_RDONLY | O_CLOEXEC));
    std::array<unsigned char, 4096> vector{};
    const ssize_t size = auxv.get() < 0 ? -1 : ::read(auxv.get(), vector.data(), vector.size());
    const std::size_t word = wide ? 8 : 4;
    for (std::size_t at = 0; size > 0 && at + 2 * word <= static_cast<std::size_t>(size); at += 2 * word) {
        std::uint64_t type = 0;
        std::uint64_t value = 0;
        if (wide) {
            std::memcpy(&type, vector.data() + at, 8);
            std::memcpy(&value, vector.data() + at + 8, 8);
        } else {
            std::uint32_t narrow = 0;
            std::memcpy(&narrow, vector.data() + at, 4);
            type = narrow;
            std::memcpy(&narrow, vector.data() + at + 4, 4);
            value = narrow;
        }
        if (type == AT_ENTRY) return value;
        if (type == AT_NULL) break;
    }
    return std::nullopt;
}

// A breakpoint at the program's entry point, so that it stops there once its
// loader is done; false where none can be set.
bool stopAtEntry(pid_t pid)
{
#if defined(__x86_64__) || defined(__i386__) || defined(__aarch64__)
    // A process or thread it starts before its entry point (a library's
    // initialiser) is held too, before it runs, and ended with it.
    constexpr long kOptions = PTRACE_O_EXITKILL | PTRACE_O_TRACEFORK | PTRACE_O_TRACEVFORK | PTRACE_O_TRACECLONE;
    if (::ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(kOptions)) != 0) return false;
    const std::optional<std::uint64_t> entry = entryPoint(pid);
    if (!entry) return false;
    void* const address = reinterpret_cast<void*>(static_cast<std::uintptr_t>(*entry));
    errno = 0;
    const long word = ::ptrace(PTRACE_PEEKTEXT, pid, address, nullptr);
    if (errno != 0) return false;
#if defined(__aarch64__)
    const auto trap = static_cast<long>((static_cast<unsigned long>(word) & ~0xffffffffUL) | 0xd4200000UL);  // brk #0
#else
    const auto trap = static_cast<long>((static_cast<unsigned long>(word) & ~0xffUL) | 0xccUL);  // int3
#endif
    return ::ptrace(PTRACE_POKETEXT, pid, address, reinterpret_cast<void*>(trap)) == 0;
#else
    (void)pid;
    return false;
#endif
}

// The process or thread the traced child has just started, held at its
// start: ended and reaped before it runs (a thread's end takes its whole
// process with it, whose end then waits for the thread's to be reaped).
void endStarted(pid_t pid)
{
    unsigned long started = 0;
    if (::ptrace(PTRACE_GETEVENTMSG, pid, nullptr, &started) != 0 || started == 0) return;
    const auto id = static_cast<pid_t>(started);
    ::kill(id, SIGKILL);
    for (int status = 0;;) {
        const pid_t changed = ::waitpid(id, &status, __WALL);
        if (changed < 0 && errno == EINTR) continue;
        if (changed < 0 || WIFEXITED(status) || WIFSIGNALED(status)) return;
    }
}

// The files mapped into the stopped program, in the order of their first
// mapping: the path is the last field of a line of its maps and the only one
// that may hold blanks; anonymous and special mappings ("[heap]") name none.
std::vector<std::string> mappedFilesOf(pid_t pid)
{
    std::vector<std::string> files;
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    for (std::string line; std::getline(maps, line);) {
        const std::size_t slash = line.find(" /");
        if (slash == std::string::npos) continue;
        std::string path = line.substr(slash + 1);
        // A file replaced since it was mapped.
        if (path.size() > 10 && path.compare(path.size() - 10, 10, " (deleted)") == 0) path.resize(path.size() - 10);
        bool known = false;
        for (const std::string& file : files) known = known || file == path;
        if (!known) files.push_back(std::move(path));
    }
    return files;
}

ProgramStartVerdict reachedEntry(pid_t pid) { return {ProgramStartVerdict::Kind::Starts, 0, {}, mappedFilesOf(pid)}; }

bool startsAnother(int status)
{
    const int event = status >> 16;
    return event == PTRACE_EVENT_FORK || event == PTRACE_EVENT_VFORK || event == PTRACE_EVENT_CLONE;
}

ProgramStartVerdict refused(int error, std::string reason)
{
    return {ProgramStartVerdict::Kind::Refused, error, std::move(reason), {}};
}

ProgramStartVerdict unknown(std::string reason) { return {ProgramStartVerdict::Kind::Unknown, 0, std::move(reason), {}}; }

// The child ended by itself: before its exec (the kernel refused, or ptrace
// was), at its exec, or in its loader.
ProgramStartVerdict endedVerdict(int status, bool started, int report, int output)
{
    ChildReport said;
    if (::read(report, &said, sizeof said) == static_cast<ssize_t>(sizeof said)) {
        if (said.stage == ChildReport::Trace) {
            return unknown(std::string("this system does not let a program be traced (") + std::strerror(said.error) +
                           ")");
        }
        return refused(said.error, std::strerror(said.error));
    }
    if (!started) return refused(0, "the system ended it as it started it (" + endText(status) + ")");
    const std::string text = outputText(output);
    if (!text.empty()) return refused(0, "it ended before its start (" + endText(status) + "): " + text);
    return refused(0, "it ended before its start (" + endText(status) + ")");
}

// What the trial's child is handed, prepared before it is started.
struct TrialParts {
    char* const* argv;
    Pipe& report;
    Pipe& output;
    int input;
    pid_t parent;
    int descriptors;
};

// The trial on a thread of its own: it starts the child (its tracer is that
// thread), waits in the kernel for each of its reports and answers them, and
// says when its verdict is in through done(). The caller's thread waits for
// that alone, with its deadline and the interruption's wake-up, and has the
// child ended (end()) when either comes first, also while the trial's thread
// is still held in vfork. Each report is taken under the lock with which
// end() kills, so that no number of a child already reaped, which another's
// may have become, is ever killed.
class TrialRun {
public:
    explicit TrialRun(const TrialParts& parts) : parts_(parts) {}
    TrialRun(const TrialRun&) = delete;
    TrialRun& operator=(const TrialRun&) = delete;
    ~TrialRun()
    {
        end();
        if (thread_.joinable()) thread_.join();
    }
    // False when no thread or no pipe for the verdict could be had.
    bool start()
    {
        if (!done_.isOpen()) return false;
        try {
            thread_ = std::thread([this] { run(); });
        } catch (const std::system_error&) {
            return false;
        }
        return true;
    }
    int done() const { return done_.readEnd.get(); }
    // The child ended, or never started; the thread then finishes.
    void end()
    {
        number_.ending.store(true);
        const pid_t child = number_.pid.load();
        const std::lock_guard<std::mutex> guard(mutex_);
        if (child > 0 && !reaped_) ::kill(child, SIGKILL);
    }
    // The verdict, once done() is readable and the thread joined.
    ProgramStartVerdict verdict()
    {
        if (thread_.joinable()) thread_.join();
        return verdict_;
    }

private:
    void run()
    {
        verdict_ = trial();
        if (pid_ > 0 && !reaped_) {
            end();
            // Past any stop it had still to report, to its end.
            for (int status = 0; next(status) && !reaped_;) {
            }
        }
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(done_.writeEnd.get(), &byte, 1);
    }

    ProgramStartVerdict trial()
    {
        if (number_.ending.load()) return unknown("its trial start was ended before it began");
        pid_ = startChild();
        if (pid_ < 0) return unknown(std::string("no trial start could be made (") + std::strerror(errno) + ")");
        parts_.report.writeEnd.reset();
        parts_.output.writeEnd.reset();
        bool started = false;
        for (int status = 0;;) {
            if (!next(status)) return unknown("its trial start did not reach the program in time");
            if (WIFEXITED(status) || WIFSIGNALED(status)) {
                return endedVerdict(status, started, parts_.report.readEnd.get(), parts_.output.readEnd.get());
            }
            const int signal = WSTOPSIG(status);
            if (started && startsAnother(status)) {
                // Initialisers run once the loader has taken the program.
                endStarted(pid_);
                return reachedEntry(pid_);
            }
            if (signal == SIGTRAP && started) return reachedEntry(pid_);
            if (signal == SIGTRAP) {
                // The exec's stop: the kernel took the program; its loader comes next.
                started = true;
                if (!stopAtEntry(pid_)) return unknown("the loader's verdict cannot be had on this system");
                ::ptrace(PTRACE_CONT, pid_, nullptr, nullptr);
                continue;
            }
            // Any other signal is the system's to handle, as it would be without us.
            ::ptrace(PTRACE_CONT, pid_, nullptr, reinterpret_cast<void*>(static_cast<std::intptr_t>(signal)));
        }
    }

    // The child, started sharing our memory until its exec (vfork: none of
    // our mappings copied, nor the processors' caches of them cleared, which
    // a fork with a second thread of ours running makes costly), with every
    // signal held until it has set our handlers aside.
    pid_t startChild()
    {
        sigset_t all;
        sigset_t mask;
        sigfillset(&all);
        ::pthread_sigmask(SIG_SETMASK, &all, &mask);
        const pid_t pid = ::vfork();
        if (pid == 0) {
            runChild(parts_.argv, parts_.report.writeEnd.get(), parts_.output.writeEnd.get(), parts_.input,
                     parts_.parent, parts_.descriptors, mask, number_);
        }
        const int error = errno;
        ::pthread_sigmask(SIG_SETMASK, &mask, nullptr);
        errno = error;
        return pid;
    }

    // The child's next stop or its end, blocking; taken under the lock.
    // False when it cannot be waited for.
    bool next(int& status)
    {
        siginfo_t info{};
        while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WSTOPPED | WNOWAIT | __WALL) != 0) {
            if (errno != EINTR) return false;
        }
        const std::lock_guard<std::mutex> guard(mutex_);
        pid_t changed = 0;
        do {
            changed = ::waitpid(pid_, &status, WNOHANG | __WALL);
        } while (changed < 0 && errno == EINTR);
        if (changed != pid_) return false;
        reaped_ = WIFEXITED(status) || WIFSIGNALED(status);
        return true;
    }

    TrialParts parts_;
    Pipe done_{O_CLOEXEC};
    ChildNumber number_;
    std::mutex mutex_;
    pid_t pid_ = 0;
    bool reaped_ = false;
    ProgramStartVerdict verdict_;
    std::thread thread_;
};

}  // namespace

ProgramStartVerdict probeProgramStart(const std::string& path, std::chrono::steady_clock::duration limit)
{
    Pipe report(O_CLOEXEC);
    Pipe output(O_CLOEXEC | O_NONBLOCK);
    const net::OwnedSocket input(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    if (!report.isOpen() || !output.isOpen() || input.get() < 0 || path.empty()) {
        return unknown(std::string("no trial start could be prepared (") + std::strerror(errno) + ")");
    }
    std::string program = path;
    std::array<char*, 2> argv{program.data(), nullptr};
    const long openMax = ::sysconf(_SC_OPEN_MAX);
    const int descriptors = openMax > 0 && openMax < std::numeric_limits<int>::max() ? static_cast<int>(openMax) : 1024;
    TrialRun run({argv.data(), report, output, input.get(), ::getpid(), descriptors});
    if (!run.start()) return unknown("no trial start could be made (no thread to run it)");
    const platform::WaitEnd waited = platform::waitReadableUnlessInterrupted(run.done(), Clock::now() + limit);
    if (waited == platform::WaitEnd::Ready) return run.verdict();
    run.end();
    platform::throwIfInterrupted();
    return unknown("its trial start did not reach the program in time");
}

}  // namespace platform
