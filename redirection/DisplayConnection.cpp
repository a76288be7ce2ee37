/*
 * Connects to a display server and moves bytes over stream sockets, handing one absolute deadline
 * down through the calls so that retries and partial transfers share the same limit. A connect is
 * repeated on a new socket while the server's queue is full; sends and reads try the system call
 * first and go to displayWaitFor only on EAGAIN. The descriptors given to them must be
 * non-blocking, or the call itself could outlast the deadline.
 */
#include "redirection/DisplayConnection.h"

#include "platform/Interruption.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include <poll.h>

namespace vantrel {

namespace {

using platform::net::OwnedSocket;

// How long a full queue is left before the next try.
constexpr std::chrono::milliseconds kDisplayQueueRetry{20};

// A pause before another connect to a full queue; false when the deadline
// has passed.
bool displayPauseBeforeRetry(DisplayClock::time_point deadline)
{
    if (DisplayClock::now() >= deadline) return false;
    // Cut to the time left: with 5 ms to go the pause is 5 ms, not 20.
    const auto pause = std::min<DisplayClock::duration>(kDisplayQueueRetry, deadline - DisplayClock::now());
    if (platform::sleepUnlessInterrupted(pause)) platform::throwIfInterrupted();
    return true;
}

DisplayConnected displayConnectOnce(const sockaddr* address, socklen_t size, DisplayClock::time_point deadline,
                                    bool& queueFull)
{
    queueFull = false;
    OwnedSocket socket(::socket(address->sa_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket) return {{}, std::strerror(errno)};
    if (::connect(socket.get(), address, size) == 0) return {std::move(socket), {}};
    const int error = errno;
    // A local socket's full queue says EAGAIN and keeps no attempt going.
    if (error == EAGAIN && address->sa_family == AF_UNIX) {
        queueFull = true;
        return {{}, std::strerror(error)};
    }
    if (error != EINPROGRESS) return {{}, std::strerror(error)};
    // Writable means only that the attempt is over, not that it succeeded; SO_ERROR below tells
    // which.
    if (!displayWaitFor(socket.get(), POLLOUT, deadline)) return {{}, {}, true};
    int failed = 0;
    socklen_t length = sizeof failed;
    if (::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &failed, &length) != 0) failed = errno;
    if (failed != 0) return {{}, std::strerror(failed)};
    return {std::move(socket), {}};
}

}  // namespace

bool displayWaitFor(int fd, short events, DisplayClock::time_point deadline)
{
    const bool interruptible = platform::interruptibleHere();
    const int wake = interruptible ? platform::interruptWakeDescriptor() : -1;
    for (;;) {
        if (interruptible) platform::throwIfInterrupted();
        // Recomputed each round, so an early or interrupted poll does not extend the wait. Rounded
        // up: 0.3 ms left polls for 1 ms instead of counting as passed.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - DisplayClock::now()).count();
        if (left <= 0) return false;
        // Without the wake-up the flag is looked at every 100 ms.
        const long slice = interruptible && wake < 0 ? std::min<long>(left, 100) : std::min<long>(left, 60000);
        // poll skips a negative descriptor, so a missing wake-up needs no case of its own.
        std::array<pollfd, 2> watched{{{fd, events, 0}, {wake, POLLIN, 0}}};
        const int ready = ::poll(watched.data(), watched.size(), static_cast<int>(slice));
        // An error or hang-up also counts as ready, even if not asked for; the caller's next call
        // on the descriptor then reports it.
        if (ready > 0 && watched[0].revents != 0) return true;
    }
}

DisplayConnected connectDisplaySocket(const sockaddr* address, socklen_t size, DisplayClock::time_point deadline)
{
    for (;;) {
        bool queueFull = false;
        DisplayConnected connected = displayConnectOnce(address, size, deadline, queueFull);
        if (!queueFull) return connected;
        if (!displayPauseBeforeRetry(deadline)) return {{}, {}, true};
    }
}

bool displaySendAll(int fd, std::string_view bytes, DisplayClock::time_point deadline)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL makes a vanished peer an EPIPE error here instead of a SIGPIPE that could
        // end the process.
        const ssize_t done = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (done > 0) {
            sent += static_cast<std::size_t>(done);
        } else if (done < 0 && errno == EINTR) {
            continue;
        } else if (done < 0 && errno == EAGAIN) {
            if (!displayWaitFor(fd, POLLOUT, deadline)) return false;
        } else {
            return false;
        }
    }
    return true;
}

DisplayRead displayReadSome(int fd, std::string& into, std::size_t limit, DisplayClock::time_point deadline)
{
    // The limit must be at least 1: a read into no room gives 0, which is taken below for the
    // peer's close.
    into.assign(limit, '\0');
    for (;;) {
        const ssize_t got = ::recv(fd, into.data(), into.size(), 0);
        if (got > 0) {
            into.resize(static_cast<std::size_t>(got));
            return DisplayRead::Done;
        }
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && errno == EAGAIN) {
            if (displayWaitFor(fd, POLLIN, deadline)) continue;
            into.clear();
            return DisplayRead::Late;
        }
        into.clear();
        return DisplayRead::Closed;
    }
}

DisplayRead displayReadAll(int fd, std::string& into, std::size_t size, DisplayClock::time_point deadline)
{
    into.clear();
    std::string piece;
    while (into.size() < size) {
        // Never asks for more than is missing, so bytes of a following message stay in the socket:
        // 5000 bytes take at least two reads, of at most 4096 and then the rest.
        const DisplayRead read = displayReadSome(fd, piece, std::min<std::size_t>(4096, size - into.size()), deadline);
        if (read != DisplayRead::Done) return read;
        into += piece;
    }
    return DisplayRead::Done;
}

std::string displayPrintableLine(std::string_view text)
{
    std::string line;
    for (const char c : text) {
        if (c == '\0') break;
        // The cast keeps bytes from 0x80 up, as in UTF-8 text, from comparing as negative and
        // turning into '?'.
        line += (c == '\n' || c == '\t') ? ' ' : (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

std::string displayLateReason(const char* variable, const std::string& value, std::chrono::milliseconds wait)
{
    // Whole seconds, rounded down: a wait of 2500 ms is given as 2.
    return "the display server did not answer within " +
           std::to_string(std::chrono::duration_cast<std::chrono::seconds>(wait).count()) + " seconds (" + variable +
           " " + displayPrintableLine(value) + ")";
}

}  // namespace vantrel
