// The connection a display check makes to a display server (an X server, a
// Wayland compositor), as the display's client library makes it, and the
// waits of its conversation: each ends at the check's one deadline, and on an
// interruptible thread (platform/Interruption.h) a signal ends it at once and
// throws platform::EInterrupted. So no server, however it behaves, holds a
// start longer than the check's limit, and Ctrl+C, SIGTERM or a closed
// terminal end the check where it waits.
#pragma once

#include "platform/net/OwnedSocket.h"

#include <chrono>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include <sys/socket.h>

namespace vantrel {

using DisplayClock = std::chrono::steady_clock;

// Waits until `fd` has `events` (poll's), the deadline passes (false) or a
// signal arrives on an interruptible thread (throws).
bool displayWaitFor(int fd, short events, DisplayClock::time_point deadline);

// What a connection attempt came to: a socket, or why not (`failure`, the
// system's words), or the deadline came first (`late`).
struct DisplayConnected {
    platform::net::OwnedSocket socket;
    std::string failure;
    bool late = false;
};

// A connected stream socket to `address`. A local socket whose queue is full
// is tried again until the deadline, as a client library's blocking connect
// waits for room; a TCP connect is waited for.
DisplayConnected connectDisplaySocket(const sockaddr* address, socklen_t size, DisplayClock::time_point deadline);

// False when the peer went away or the deadline passed first.
bool displaySendAll(int fd, std::string_view bytes, DisplayClock::time_point deadline);

enum class DisplayRead { Done, Closed, Late };

// Exactly `size` bytes into `into` (replacing what it held).
DisplayRead displayReadAll(int fd, std::string& into, std::size_t size, DisplayClock::time_point deadline);

// What has arrived, at least one byte and at most `limit`, into `into`
// (replacing what it held).
DisplayRead displayReadSome(int fd, std::string& into, std::size_t limit, DisplayClock::time_point deadline);

// A server's words (or a display name) on one line of printable text: what
// follows a NUL is dropped, a line break or a tab is a space, another control
// byte a '?'.
std::string displayPrintableLine(std::string_view text);

// The number of type T at `at` of a server's bytes, in this machine's byte
// order (which the client's first request chose, or the protocol's own).
template <typename T>
T displayNative(std::string_view bytes, std::size_t at)
{
    T value{};
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

// "the display server did not answer within N seconds (VARIABLE value)".
std::string displayLateReason(const char* variable, const std::string& value, std::chrono::milliseconds wait);

}  // namespace vantrel
