// The socket reads of the libraries the probe loads, taken here before
// libc's: the probe exports these names (answers.list), so the loader binds
// the libraries' calls to them. Each calls libc's own definition, found
// next after ours, so that the call stays what the library expects (a
// cancellation point for a thread blocked in it, the same errno), and
// counts what came from a socket.
#include "SocketAnswers.h"

#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>

namespace displayprobe {
namespace {

std::atomic<int> reportFd{-1};
std::atomic<unsigned> unreported{0};

void count(ssize_t got)
{
    const int fd = reportFd.load(std::memory_order_relaxed);
    if (got <= 0 || fd < 0) return;
    const unsigned total = unreported.fetch_add(static_cast<unsigned>(got), std::memory_order_relaxed) +
                           static_cast<unsigned>(got);
    if (total < kAnswerBytes) return;
    unreported.store(0, std::memory_order_relaxed);
    const int saved = errno;
    const char mark = kAnswerMark;
    // Sent without blocking: a full socket loses a mark, never stalls the library.
    [[maybe_unused]] const ssize_t sent =
        ::syscall(SYS_sendto, fd, &mark, 1, MSG_DONTWAIT | MSG_NOSIGNAL, nullptr, 0);
    errno = saved;
}

// What a socket read stored: none for a peek, which leaves the bytes to the
// next read; at most the buffer's `room` where MSG_TRUNC has the call give
// the whole datagram's length.
ssize_t stored(ssize_t got, std::size_t room, int flags)
{
    if ((flags & MSG_PEEK) != 0 || got <= 0) return 0;
    return static_cast<std::size_t>(got) > room ? static_cast<ssize_t>(room) : got;
}

// libc's definition of `name`, the one ours stand in front of; looked up
// once, before the first library is loaded (NextCalls below), so that no
// read ever waits on the loader's lock.
template <typename Call>
Call nextDefinition(const char* name)
{
    return reinterpret_cast<Call>(::dlsym(RTLD_NEXT, name));
}

struct NextCalls {
    decltype(&::recv) recv = nextDefinition<decltype(&::recv)>("recv");
    decltype(&::recvfrom) recvfrom = nextDefinition<decltype(&::recvfrom)>("recvfrom");
    decltype(&::recvmsg) recvmsg = nextDefinition<decltype(&::recvmsg)>("recvmsg");
    decltype(&::read) read = nextDefinition<decltype(&::read)>("read");
    decltype(&::readv) readv = nextDefinition<decltype(&::readv)>("readv");
};
const NextCalls next;

// A library that the loader brings in before the probe (LD_PRELOAD) may read
// from its own constructor, before `next` is filled in: that read is the
// system call itself, as libc's would be, and does not jump through a null.
template <typename Call, typename... Args>
ssize_t callNext(Call call, long number, Args... arguments)
{
    if (call != nullptr) return call(arguments...);
    return ::syscall(number, arguments...);
}

bool isSocket(int fd)
{
    struct stat info{};
    const int saved = errno;
    const bool socket = ::fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode);
    errno = saved;
    return socket;
}

}  // namespace

void reportSocketAnswersTo(int fd) { reportFd.store(fd, std::memory_order_relaxed); }

}  // namespace displayprobe

extern "C" {

ssize_t recv(int fd, void* buffer, size_t size, int flags)
{
    const ssize_t got = displayprobe::next.recv != nullptr
                            ? displayprobe::next.recv(fd, buffer, size, flags)
                            : ::syscall(SYS_recvfrom, fd, buffer, size, flags, nullptr, nullptr);
    displayprobe::count(displayprobe::stored(got, size, flags));
    return got;
}

ssize_t recvfrom(int fd, void* buffer, size_t size, int flags, sockaddr* from, socklen_t* fromSize)
{
    const ssize_t got =
        displayprobe::callNext(displayprobe::next.recvfrom, SYS_recvfrom, fd, buffer, size, flags, from, fromSize);
    displayprobe::count(displayprobe::stored(got, size, flags));
    return got;
}

ssize_t recvmsg(int fd, msghdr* message, int flags)
{
    const ssize_t got = displayprobe::callNext(displayprobe::next.recvmsg, SYS_recvmsg, fd, message, flags);
    std::size_t room = 0;
    for (std::size_t part = 0; got > 0 && part < message->msg_iovlen; ++part) room += message->msg_iov[part].iov_len;
    displayprobe::count(displayprobe::stored(got, room, flags));
    return got;
}

ssize_t read(int fd, void* buffer, size_t size)
{
    const ssize_t got = displayprobe::callNext(displayprobe::next.read, SYS_read, fd, buffer, size);
    if (got > 0 && displayprobe::isSocket(fd)) displayprobe::count(got);
    return got;
}

ssize_t readv(int fd, const iovec* parts, int partCount)
{
    const ssize_t got = displayprobe::callNext(displayprobe::next.readv, SYS_readv, fd, parts, partCount);
    if (got > 0 && displayprobe::isSocket(fd)) displayprobe::count(got);
    return got;
}

}  // extern "C"
