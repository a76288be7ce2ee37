// A stand-in display library for the real probe (kind xlib): its
// XOpenDisplay reads from a socket of its own for about two seconds, as
// VANTREL_TEST_ANSWERS says, then opens. "read": 64 bytes at a time, answers
// that hold the probe's wait open; "peek": the same 64 pending bytes peeked
// at again and again; "trunc": 64-byte datagrams read into a byte of room
// with MSG_TRUNC; "cancel": a reader thread of its own, blocked in read() on
// a socket nobody writes to, is cancelled and joined, and a read of a closed
// descriptor must say EBADF, as libc's read does, before it opens. Preloaded
// (LD_PRELOAD) with VANTREL_TEST_EARLY_READ set, it reads from its own
// constructor, before the probe's own start. Built without sanitizers, as
// the probe that loads it.
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>

namespace {

int display = 0;

__attribute__((constructor)) void readBeforeTheProbe()
{
    if (std::getenv("VANTREL_TEST_EARLY_READ") == nullptr) return;
    const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    char byte = 0;
    [[maybe_unused]] const ssize_t got = ::read(fd, &byte, 1);
    ::close(fd);
}

void* readForever(void* fd)
{
    char byte = 0;
    [[maybe_unused]] const ssize_t got = ::read(*static_cast<int*>(fd), &byte, 1);
    return nullptr;
}

// Hangs (the probe's deadline ends it) where read() is no cancellation point.
void* cancelReader()
{
    std::array<int, 2> ends{};
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends.data()) != 0) return nullptr;
    pthread_t reader{};
    if (::pthread_create(&reader, nullptr, readForever, &ends[0]) != 0) return nullptr;
    ::pthread_cancel(reader);
    ::pthread_join(reader, nullptr);
    char byte = 0;
    errno = 0;
    if (::read(-1, &byte, 1) != -1 || errno != EBADF) return nullptr;
    return &display;
}

}  // namespace

extern "C" void* XOpenDisplay(const char*)
{
    const char* mode = std::getenv("VANTREL_TEST_ANSWERS");
    if (mode == nullptr) return nullptr;
    if (std::strcmp(mode, "cancel") == 0) return cancelReader();
    const bool datagrams = std::strcmp(mode, "trunc") == 0;
    const bool peek = std::strcmp(mode, "peek") == 0;
    std::array<int, 2> ends{};
    if (::socketpair(AF_UNIX, datagrams ? SOCK_DGRAM : SOCK_STREAM, 0, ends.data()) != 0) return nullptr;
    std::array<char, 64> bytes{};
    for (int turn = 0; turn < 8; ++turn) {
        if (turn == 0 || !peek) {
            if (::send(ends[1], bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) return nullptr;
        }
        const int flags = peek ? MSG_PEEK : datagrams ? MSG_TRUNC : 0;
        const std::size_t room = datagrams ? 1 : bytes.size();
        if (::recv(ends[0], bytes.data(), room, flags) <= 0) return nullptr;
        ::usleep(250000);
    }
    return &display;
}
