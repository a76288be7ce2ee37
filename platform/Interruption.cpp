#include "platform/Interruption.h"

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

std::mutex scopeMutex;
int openScopes = 0;
struct sigaction previousInt {};
struct sigaction previousTerm {};
bool installedInt = false;
bool installedTerm = false;

thread_local int threadScopes = 0;
thread_local int threadDeferrals = 0;

extern "C" void onInterruptSignal(int signal)
{
    const int savedErrno = errno;
    int none = 0;
    caughtSignal.compare_exchange_strong(none, signal);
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
// background or under nohup keeps ignoring it). True when installed.
bool install(int signal, struct sigaction& previous)
{
    if (::sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) {
        return false;
    }
    struct sigaction action {};
    action.sa_handler = onInterruptSignal;
    sigemptyset(&action.sa_mask);
    // A second signal takes the default action: the user can always end the
    // program, also while the undo itself hangs.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    return ::sigaction(signal, &action, nullptr) == 0;
}

}  // namespace

InterruptScope::InterruptScope()
{
    std::lock_guard<std::mutex> guard(scopeMutex);
    if (openScopes++ == 0) {
        openWakePipe();
        installedInt = install(SIGINT, previousInt);
        installedTerm = install(SIGTERM, previousTerm);
    }
    ++threadScopes;
}

InterruptScope::~InterruptScope()
{
    --threadScopes;
    std::lock_guard<std::mutex> guard(scopeMutex);
    if (--openScopes == 0) {
        if (installedInt) {
            ::sigaction(SIGINT, &previousInt, nullptr);
        }
        if (installedTerm) {
            ::sigaction(SIGTERM, &previousTerm, nullptr);
        }
        installedInt = installedTerm = false;
    }
}

InterruptDeferral::InterruptDeferral() { ++threadDeferrals; }

InterruptDeferral::~InterruptDeferral() { --threadDeferrals; }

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
    caughtSignal = 0;
    char bytes[64];
    while (wakeReadFd >= 0 && ::read(wakeReadFd, bytes, sizeof bytes) > 0) {
    }
}

}  // namespace platform
