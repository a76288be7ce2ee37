#include "platform/Interruption.h"

#include "platform/EndingCleanup.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace platform {

namespace {

static_assert(std::atomic<int>::is_always_lock_free, "the handler writes it");

std::atomic<int> caughtSignal{0};
// Written by the handler, never drained: once a signal came, every wait on
// the read end wakes at once.
std::atomic<int> wakeWriteFd{-1};
int wakeReadFd = -1;

// What ends a command from outside: Ctrl+C, a plain kill, and a closed
// terminal or a lost SSH connection to the admin's machine (SIGHUP).
struct WatchedSignal {
    int number;
    struct sigaction previous;
    bool installed;
};

std::mutex scopeMutex;
int openScopes = 0;
std::array<WatchedSignal, 3> watchedSignals{{
    {SIGINT, {}, false},
    {SIGTERM, {}, false},
    {SIGHUP, {}, false},
}};

// SIGPIPE as it was before the first interruption, put back by the tests only.
struct sigaction pipeBeforeInterruption {};

thread_local int threadScopes = 0;
thread_local int threadDeferrals = 0;

extern "C" void onInterruptSignal(int signal)
{
    const int savedErrno = errno;
    int none = 0;
    if (!caughtSignal.compare_exchange_strong(none, signal) && signal != SIGHUP) {
        // A Ctrl+C or SIGTERM after any first signal ends the program at
        // once, also where a later scope has put the handler back: the user
        // insists. What holds a secret goes first, and no program we started
        // is left. A hang-up is nobody's insistence and often comes twice
        // (the shell passes its own on to its jobs, the kernel sends another
        // when the session's leader ends): a repeated one must not cut the
        // undo short.
        endProcessAfterCleanup(signal);
    } else if (none == 0) {
        // The undo that follows still writes its messages, maybe to a
        // terminal or a pipe that is gone with the signal's cause: such a
        // write fails and the undo goes on instead of the program ending there.
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGPIPE, &ignore, &pipeBeforeInterruption);
    }
    const int fd = wakeWriteFd.load();
    if (fd >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

void openWakePipe()
{
    if (wakeReadFd >= 0) {
        return;
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;  // the waits then poll the flag alone
    }
    wakeReadFd = fds[0];
    wakeWriteFd = fds[1];
}

// Installs the handler unless the signal is ignored (a job started in the
// background or under nohup keeps ignoring it), keeping the disposition it
// replaces. True when installed.
bool install(WatchedSignal& watched)
{
    if (::sigaction(watched.number, nullptr, &watched.previous) != 0 || watched.previous.sa_handler == SIG_IGN) {
        return false;
    }
    struct sigaction action {};
    action.sa_handler = onInterruptSignal;
    // The handler sees a second signal itself (no SA_RESETHAND): the user can
    // always end the program, also while the undo hangs, but not before the
    // secrets are removed. No other signal's handler runs inside it: a second
    // one's end would wait for it.
    sigfillset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(watched.number, &action, nullptr) == 0;
}

}  // namespace

InterruptScope::InterruptScope()
{
    std::lock_guard<std::mutex> guard(scopeMutex);
    if (openScopes++ == 0) {
        openWakePipe();
        for (WatchedSignal& watched : watchedSignals) watched.installed = install(watched);
    }
    ++threadScopes;
}

InterruptScope::~InterruptScope()
{
    --threadScopes;
    std::lock_guard<std::mutex> guard(scopeMutex);
    if (--openScopes == 0) {
        for (WatchedSignal& watched : watchedSignals) {
            if (watched.installed) ::sigaction(watched.number, &watched.previous, nullptr);
            watched.installed = false;
        }
        // A secret that outlives the scope keeps its cleanup on the signals
        // put back to their default.
        settleEndingCleanup();
    }
}

InterruptDeferral::InterruptDeferral() { ++threadDeferrals; }

InterruptDeferral::~InterruptDeferral() { --threadDeferrals; }

bool interruptDeferredHere() { return threadDeferrals > 0; }

int interruptSignal() { return caughtSignal.load(); }

bool interruptibleHere() { return threadScopes > 0 && threadDeferrals == 0 && std::uncaught_exceptions() == 0; }

void throwIfInterrupted()
{
    const int signal = caughtSignal.load();
    if (signal != 0 && interruptibleHere()) {
        throw EInterrupted{signal};
    }
}

bool sleepUnlessInterrupted(std::chrono::steady_clock::duration duration)
{
    if (!interruptibleHere()) {
        std::this_thread::sleep_for(duration);
        return false;
    }
    return waitReadableUnlessInterrupted(-1, std::chrono::steady_clock::now() + duration) == WaitEnd::Interrupted;
}

WaitEnd waitReadableUnlessInterrupted(int fd, std::chrono::steady_clock::time_point deadline)
{
    const bool interruptible = interruptibleHere();
    for (;;) {
        if (interruptible && caughtSignal.load() != 0) {
            return WaitEnd::Interrupted;
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Without the pipe the flag is looked at every 100 ms.
        const bool flagOnly = interruptible && wakeReadFd < 0;
        const int limit = static_cast<int>(std::clamp<long long>(left.count(), 0, flagOnly ? 100 : 60000));
        std::array<pollfd, 2> watched{{{fd, POLLIN, 0}, {interruptible ? wakeReadFd : -1, POLLIN, 0}}};
        if (::poll(watched.data(), watched.size(), limit) > 0 && watched[0].revents != 0) {
            return WaitEnd::Ready;
        }
        if (left.count() <= 0) {
            return WaitEnd::TimedOut;
        }
    }
}

int interruptWakeDescriptor() { return wakeReadFd; }

void endIfInterrupted()
{
    const int signal = caughtSignal.load();
    if (signal == 0) {
        return;
    }
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::signal(signal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    std::raise(signal);
    ::_exit(128 + signal);
}

void resetInterruptionForTesting()
{
    if (caughtSignal.exchange(0) != 0) ::sigaction(SIGPIPE, &pipeBeforeInterruption, nullptr);
    char bytes[64];
    while (wakeReadFd >= 0 && ::read(wakeReadFd, bytes, sizeof bytes) > 0) {
    }
}

}  // namespace platform
