/*
 * Finds a stream that already leads to a given file, so that a writer can share its buffer. Files
 * are matched by device and inode, which makes different names or descriptors of one file equal.
 * Standard output and error are tried first, without the lock; the noted streams follow in the
 * order they were noted, under the mutex that noteStream() also takes.
 */
#include "platform/SharedStreams.h"

#include <cerrno>
#include <mutex>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

struct NotedStreams {
    std::mutex lock;
    std::vector<std::FILE*> streams;
};

NotedStreams& notedStreams() {
    static NotedStreams* const noted = new NotedStreams;  // never destroyed: writers may outlive static destruction
    return *noted;
}

bool sameFileBehind(const struct stat& file, int fd) {
    struct stat other {};
    return fd >= 0 && ::fstat(fd, &other) == 0 && other.st_dev == file.st_dev && other.st_ino == file.st_ino;
}

}  // namespace

std::FILE* streamReaching(int fd) {
    struct stat file {};
    return ::fstat(fd, &file) == 0 ? streamReaching(file) : nullptr;
}

std::FILE* streamReaching(const struct stat& file) {
    if (sameFileBehind(file, STDOUT_FILENO)) return stdout;
    if (sameFileBehind(file, STDERR_FILENO)) return stderr;
    NotedStreams& noted = notedStreams();
    std::lock_guard<std::mutex> guard(noted.lock);
    for (std::FILE* stream : noted.streams) {
        if (sameFileBehind(file, ::fileno(stream))) return stream;
    }
    return nullptr;
}

bool standardOutputReaches(const char* path) {
    struct stat named {};
    return ::stat(path, &named) == 0 && sameFileBehind(named, STDOUT_FILENO);
}

void noteStream(std::FILE* stream) {
    NotedStreams& noted = notedStreams();
    std::lock_guard<std::mutex> guard(noted.lock);
    noted.streams.push_back(stream);
}

// The stream stays locked across write and flush, so another thread's text cannot come between
// them.
int writeThrough(std::FILE* stream, std::string_view text) {
    ::flockfile(stream);
    // Cleared so that an older errno is not reported; a failure that sets none becomes EIO, since
    // 0 would mean success.
    errno = 0;
    const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    const bool flushed = std::fflush(stream) == 0;
    const int error = written && flushed ? 0 : (errno != 0 ? errno : EIO);
    ::funlockfile(stream);
    return error;
}

void lineUpStandardStreams() {
    struct stat output {};
    if (::fstat(STDOUT_FILENO, &output) != 0 || !sameFileBehind(output, STDERR_FILENO)) return;
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
}

}  // namespace platform
