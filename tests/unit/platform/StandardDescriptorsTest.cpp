// A program started with standard input, output or error closed: the numbers
// lead to /dev/null before anything of ours opens a file, so the first file
// it opens (a log, a dump) never takes fd 1 and receives what is printed.
#include "platform/StandardDescriptors.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace platform {
namespace {

bool isDevNull(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 && S_ISCHR(status.st_mode) && status.st_rdev == makedev(1, 3);
}

struct Node {
    dev_t device = 0;
    ino_t node = 0;
    bool operator==(const Node&) const = default;
};

Node nodeOf(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 ? Node{status.st_dev, status.st_ino} : Node{};
}

// Run in a child: closes `closed`, holds the standard descriptors and tells by
// its exit code what it found (0: as it should be).
int childFinds(const std::vector<int>& closed) {
    const Node before[] = {nodeOf(0), nodeOf(1), nodeOf(2)};
    for (const int fd : closed) ::close(fd);
    holdStandardDescriptors();
    for (int fd = 0; fd <= STDERR_FILENO; ++fd) {
        const bool wasClosed = std::find(closed.begin(), closed.end(), fd) != closed.end();
        if (!wasClosed && !(nodeOf(fd) == before[fd])) return 10 + fd;  // one left open is left as it was
        if (!wasClosed) continue;
        if (!isDevNull(fd)) return 20 + fd;
        if ((::fcntl(fd, F_GETFL) & O_ACCMODE) != (fd == STDIN_FILENO ? O_RDONLY : O_WRONLY)) return 30 + fd;
        if ((::fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0) return 40 + fd;  // a child started from here gets it too
    }
    // What the program opens next takes a number of its own.
    const int opened = ::open("/dev/zero", O_RDONLY | O_CLOEXEC);
    return opened > STDERR_FILENO ? 0 : 50;
}

TEST(StandardDescriptorsTest, ClosedStandardDescriptorsLeadToDevNull) {
    const std::vector<int> rows[] = {{0}, {1}, {2}, {1, 2}, {0, 2}, {0, 1, 2}, {}};
    for (const std::vector<int>& closed : rows) {
        SCOPED_TRACE(::testing::PrintToString(closed));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) ::_exit(childFinds(closed));
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

}  // namespace
}  // namespace platform
