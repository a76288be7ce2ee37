/*
 * Points descriptor 2 at a pipe, keeps a duplicate of the old descriptor to put back, and hands
 * out what has gathered in the pipe.
 */
#include "viewer/app/StandardErrorCapture.h"

#include <array>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace lumikon {

StandardErrorCapture::StandardErrorCapture() {
    std::array<int, 2> ends{-1, -1};
    if (::pipe2(ends.data(), O_CLOEXEC | O_NONBLOCK) != 0) return;
    // Text already buffered belongs to the old standard error, so it has to leave before the
    // descriptor changes.
    std::fflush(stderr);
    saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (saved_ < 0 || ::dup2(ends[1], STDERR_FILENO) < 0) {
        if (saved_ >= 0) ::close(saved_);
        saved_ = -1;
        ::close(ends[0]);
        ::close(ends[1]);
        return;
    }
    ::close(ends[1]);
    readEnd_ = ends[0];
}

StandardErrorCapture::~StandardErrorCapture() {
    restore();
    if (readEnd_ >= 0) ::close(readEnd_);
}

void StandardErrorCapture::restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    saved_ = -1;
}

std::string StandardErrorCapture::take() {
    std::string text;
    std::array<char, 4096> buffer{};
    ssize_t got = 0;
    // The read end does not block either, so an empty pipe ends the loop just as end of file does.
    while (readEnd_ >= 0 && (got = ::read(readEnd_, buffer.data(), buffer.size())) > 0) {
        text.append(buffer.data(), static_cast<std::size_t>(got));
    }
    return text;
}

}  // namespace lumikon
