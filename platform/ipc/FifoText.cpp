#include "platform/ipc/FifoText.h"

#include "platform/SecureMemory.h"

#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

class FifoDescriptor {
public:
    explicit FifoDescriptor(int fd) : fd_(fd) {}
    ~FifoDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FifoDescriptor(const FifoDescriptor&) = delete;
    FifoDescriptor& operator=(const FifoDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Opening a FIFO for reading without O_NONBLOCK waits for a writer; with it,
// the open returns at once and the waiting is done by poll, under a limit.
int openFifoForReading(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    struct stat facts = {};
    if (::fstat(fd, &facts) != 0 || !S_ISFIFO(facts.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Until a byte or the writer's end is there: false when the time is up.
bool waitForFifoData(int fd, std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd entry = {fd, POLLIN, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(left.count()));
        if (ready > 0) {
            return true;
        }
        if (ready < 0 && errno != EINTR) {
            return false;
        }
    }
}

}  // namespace

Secret readFifoText(const std::string& path, std::size_t limit, std::chrono::milliseconds wait)
{
    FifoDescriptor fifo(openFifoForReading(path));
    if (fifo.get() < 0) {
        return Secret();
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    std::string text;
    text.reserve(limit);
    while (text.size() < limit) {
        // No writer has connected since the open: poll waits for one, where a
        // read would report the end of data at once.
        if (!waitForFifoData(fifo.get(), deadline)) {
            break;
        }
        char byte = 0;
        const ssize_t count = ::read(fifo.get(), &byte, 1);
        if (count < 0 && (errno == EAGAIN || errno == EINTR)) {
            continue;
        }
        if (count != 1 || byte == '\0') {
            break;
        }
        text.push_back(byte);
    }
    return Secret(std::move(text));
}

}  // namespace platform
