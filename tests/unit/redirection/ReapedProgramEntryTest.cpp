// A started program's clean-up entry never outlives it: a signal that ends
// us at once, arriving just after the program was reaped and its number
// taken by another process, leaves that process alone. Each way a program
// of ours is waited for is played in a PID namespace of its own, whose next
// number is set (ns_last_pid) so that the other process gets exactly the
// reaped program's number.
#include "platform/EndingCleanup.h"
#include "platform/Interruption.h"
#include "redirection/ChildProcess.h"
#include "redirection/DisplayLibraryProbe.h"
#include "redirection/LumikonCheckRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vantrel {
namespace {

// How the namespace's first process tells its end.
enum Outcome : int {
    StrangerLived = 0,
    StrangerKilled = 1,
    NoNamespace = 2,
    NumberNotTaken = 3,
    NeverReaped = 4,
    WaiterNotSignalled = 5,
    Broken = 6,
};

// The waiter's side of the two pipes to the namespace's first process.
int toFirst = -1;
int fromFirst = -1;

bool readAll(int fd, void* bytes, std::size_t size) { return ::read(fd, bytes, size) == static_cast<ssize_t>(size); }
bool writeAll(int fd, const void* bytes, std::size_t size)
{
    return ::write(fd, bytes, size) == static_cast<ssize_t>(size);
}

// Just after the reap: the number goes to another process, then a signal
// that ends us at once arrives.
void numberTakenThenSignal(pid_t reaped)
{
    char taken = 0;
    if (!writeAll(toFirst, &reaped, sizeof reaped) || !readAll(fromFirst, &taken, 1)) ::_exit(Broken);
    std::raise(SIGUSR1);
}

// The waiter: it holds a secret's entry as a start does (so the handlers
// stand after its program's entry is gone), starts a program that ends at
// once and waits for it as `wait` does.
[[noreturn]] void waiter(const std::function<void()>& wait)
{
    ::alarm(60);
    const int folder = ::open(::testing::TempDir().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const platform::EndingCleanup secret = platform::EndingCleanup::removeFileIn(folder, "vantrel-never-there");
    if (!secret.registered()) ::_exit(Broken);
    platform::setReapedHookForTesting(numberTakenThenSignal);
    wait();
    ::_exit(NeverReaped);
}

// The namespace's first process: it starts the waiter, gives the number the
// waiter reports to a process of its own, and tells whether that process
// outlived the waiter's end.
[[noreturn]] void firstProcess(const std::function<void()>& wait, int fromWaiter, int toWaiter)
{
    ::alarm(60);
    const pid_t waiting = ::fork();
    if (waiting == 0) waiter(wait);
    pid_t number = 0;
    if (waiting < 0 || !readAll(fromWaiter, &number, sizeof number)) ::_exit(NeverReaped);
    const std::string last = std::to_string(number - 1);
    const int lastPid = ::open("/proc/sys/kernel/ns_last_pid", O_WRONLY | O_CLOEXEC);
    if (lastPid < 0 || !writeAll(lastPid, last.data(), last.size())) ::_exit(Broken);
    ::close(lastPid);
    const pid_t stranger = ::fork();
    if (stranger == 0) {
        for (;;) ::pause();
    }
    if (stranger != number) ::_exit(NumberNotTaken);
    if (!writeAll(toWaiter, "t", 1)) ::_exit(Broken);
    int status = 0;
    if (::waitpid(waiting, &status, 0) != waiting || !WIFSIGNALED(status) || WTERMSIG(status) != SIGUSR1) {
        ::kill(stranger, SIGKILL);
        ::_exit(WaiterNotSignalled);
    }
    // A SIGKILL sent before this SIGTERM is the end it reports.
    ::kill(stranger, SIGTERM);
    if (::waitpid(stranger, &status, 0) != stranger || !WIFSIGNALED(status)) ::_exit(Broken);
    ::_exit(WTERMSIG(status) == SIGTERM ? StrangerLived : StrangerKilled);
}

// Plays `wait` in a new PID namespace: the outcome.
int playInNamespace(const std::function<void()>& wait)
{
    const pid_t outer = ::fork();
    if (outer == 0) {
        ::alarm(60);
        int up[2];
        int down[2];
        if (::pipe(up) != 0 || ::pipe(down) != 0) ::_exit(Broken);
        if (::unshare(CLONE_NEWPID) != 0) ::_exit(NoNamespace);
        toFirst = up[1];
        fromFirst = down[0];
        const pid_t first = ::fork();
        if (first == 0) firstProcess(wait, up[0], down[1]);
        int status = 0;
        if (first < 0 || ::waitpid(first, &status, 0) != first || !WIFEXITED(status)) ::_exit(Broken);
        ::_exit(WEXITSTATUS(status));
    }
    int status = 0;
    if (outer < 0 || ::waitpid(outer, &status, 0) != outer || !WIFEXITED(status)) return Broken;
    return WEXITSTATUS(status);
}

TEST(ReapedProgramEntryTest, ASignalJustAfterTheReapLeavesTheProcessThatTookTheNumberAlone)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root for a PID namespace";
    struct Row {
        const char* name;
        std::function<void()> wait;
    };
    const Row rows[] = {
        {"an outside program's end", [] {
             ChildProcess child{{"/bin/true"}};
             if (launchProcess(child) > 0) waitProcessEnd(child);
         }},
        {"its end in an interruption scope", [] {
             const platform::InterruptScope scope;
             ChildProcess child{{"/bin/true"}};
             if (launchProcess(child) > 0) waitProcessEnd(child);
         }},
        {"the viewer's check run", [] { runLumikonCheck("/bin/true", {}); }},
        {"the display probe", [] {
             askDisplayLibrary({DisplayOpenerKind::Xlib, "/l/libX11.so.6"}, "/bin/true", std::chrono::seconds(20));
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const int outcome = playInNamespace(row.wait);
        if (outcome == NoNamespace) GTEST_SKIP() << "the system makes no PID namespace here";
        EXPECT_EQ(outcome, StrangerLived) << (outcome == StrangerKilled
                                                  ? "the signal's clean-up killed the process that took the number"
                                                  : "the play did not come to the signal");
    }
}

}  // namespace
}  // namespace vantrel
