// What the libraries write on standard error while a check run's platform
// starts is kept for its reason, a writer never blocks on it however much it
// writes, and standard error is the process's own again afterwards.
#include "viewer/app/StandardErrorCapture.h"

#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace lumikon {
namespace {

ino_t standardErrorNode() {
    struct stat status {};
    ::fstat(STDERR_FILENO, &status);
    return status.st_ino;
}

TEST(StandardErrorCapture, KeepsWhatIsWrittenAndNeverBlocksTheWriter) {
    const ino_t own = standardErrorNode();
    {
        StandardErrorCapture capture;
        ASSERT_NE(standardErrorNode(), own);
        const std::string refusal = "Invalid MIT-MAGIC-COOKIE-1 key";
        ASSERT_EQ(::write(STDERR_FILENO, refusal.data(), refusal.size()), static_cast<ssize_t>(refusal.size()));
        EXPECT_EQ(capture.take(), refusal);
        EXPECT_EQ(capture.take(), "");
        // Far more than a pipe holds: the writer is refused, not held.
        const std::string block(64 * 1024, 'x');
        for (int i = 0; i < 8; ++i) (void)!::write(STDERR_FILENO, block.data(), block.size());
        EXPECT_FALSE(capture.take().empty());
        capture.restore();
        EXPECT_EQ(standardErrorNode(), own);
    }
    EXPECT_EQ(standardErrorNode(), own);
}

}  // namespace
}  // namespace lumikon
