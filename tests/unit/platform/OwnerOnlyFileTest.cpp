// Result files opened for writing: created and narrowed to their owner, but
// never a shared file such as a pipe.
#include "platform/OwnerOnlyFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

namespace platform {
namespace {

enum class Kind { none, file, pipe };

class OwnerOnlyFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/owner-only-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
        path = folder + "/out.json";
        oldMask = ::umask(022);
    }
    void TearDown() override {
        ::umask(oldMask);
        if (reader >= 0) ::close(reader);
        std::remove(path.c_str());
        ::rmdir(folder.c_str());
    }

    void make(Kind kind, mode_t mode) {
        if (kind == Kind::file) {
            std::ofstream(path) << "an older and longer text";
        }
        if (kind == Kind::pipe) {
            ASSERT_EQ(::mkfifo(path.c_str(), mode), 0);
            reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);  // so that opening to write does not wait
        }
        if (kind != Kind::none) {
            ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        }
    }

    mode_t mode() const {
        struct stat status {};
        EXPECT_EQ(::stat(path.c_str(), &status), 0);
        return status.st_mode & 07777;
    }

    std::string folder;
    std::string path;
    mode_t oldMask = 0;
    int reader = -1;
};

TEST_F(OwnerOnlyFileTest, WritingLeavesTheFileToItsOwner) {
    struct Row {
        const char* name;
        Kind kind;
        mode_t before;
        mode_t after;
    };
    const Row rows[] = {
        {.name = "created", .kind = Kind::none, .before = 0, .after = 0600},
        {.name = "readable by all", .kind = Kind::file, .before = 0644, .after = 0600},
        {.name = "owner bits stay", .kind = Kind::file, .before = 0750, .after = 0700},
        {.name = "already owner-only", .kind = Kind::file, .before = 0600, .after = 0600},
        {.name = "a pipe is shared on purpose", .kind = Kind::pipe, .before = 0644, .after = 0644},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        make(row.kind, row.before);
        {
            const OwnedFile file = openOwnerOnlyForWrite(path.c_str());
            ASSERT_TRUE(file);
            std::fputs("{}", file.get());
        }
        EXPECT_EQ(mode(), row.after);
        if (row.kind != Kind::pipe) {
            std::ifstream in(path);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "{}");
        }
        if (reader >= 0) ::close(reader);
        reader = -1;
        std::remove(path.c_str());
    }
}

}  // namespace
}  // namespace platform
