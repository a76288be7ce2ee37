// A batch entry's file: made by us or not at all, read back through what we
// wrote, and removed only while its name still leads to it.
#include "platform/ExclusiveFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace platform {
namespace {

// Each test gets a fresh folder and tries ExclusiveFile on one name in it, looking at the result
// from outside with lstat and with textIn, which reads by name through an ordinary stream. The
// object's lifetime matters: the file is made in the constructor, whose outcome error() tells, and
// goes with the destructor or an earlier remove(). The tests therefore use inner scopes to compare
// the name before, during and after.
std::string textIn(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ExclusiveFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp puts the chosen name in place of the X characters.
        char pattern[] = "/tmp/exclusive-file-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
        path = folder + "/out.json.0";
        other = folder + "/other";
        // A fixed mask makes the mode check mean something: a file asked for with 0666 would come
        // out as 0644 here, not 0600.
        oldMask = ::umask(022);
    }
    void TearDown() override {
        ::umask(oldMask);
        std::filesystem::remove_all(folder);
    }

    std::string folder;
    std::string path;
    std::string other;
    mode_t oldMask = 0;
};

TEST_F(ExclusiveFileTest, IsOwnerOnlyAndReadBackAsLastWrittenWithinTheLimit) {
    {
        ExclusiveFile file(path);
        ASSERT_EQ(file.error(), 0);
        struct stat status {};
        ASSERT_EQ(::lstat(path.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0600u);
        EXPECT_EQ(file.rewrite("{\"first\":\"a longer text\"}"), 0);
        // Shorter than the 25 bytes before it, so any tail of the old text left behind would show
        // in the read below.
        EXPECT_EQ(file.rewrite("[1,2]"), 0);
        std::string text;
        EXPECT_EQ(file.read(text, 5), 0);
        EXPECT_EQ(text, "[1,2]");
        // The limit is inclusive: 5 bytes pass with 5 and fail with 4, and the failed read also
        // empties the text the last one filled in.
        EXPECT_EQ(file.read(text, 4), EFBIG);
        EXPECT_EQ(text, "");
    }
    EXPECT_FALSE(std::filesystem::exists(path)) << "removed with its owner";
}

// Whatever else stands at the name is neither used nor removed; only a plain
// file of ours, left by a run that was stopped, makes way.
TEST_F(ExclusiveFileTest, IsMadeOnlyWhereNothingButALeftoverOfOursStands) {
    struct Case {
        const char* name;
        // Puts the obstacle at path and tells whether that worked, so a failed setup is not taken
        // for a result.
        std::function<bool()> make;
        int error;
    };
    const auto textAt = [](const std::string& name) {
        std::ofstream(name) << "kept";
        return true;
    };
    const Case cases[] = {
        {"a leftover of ours", [&] { return textAt(path); }, 0},
        {"a FIFO", [&] { return ::mkfifo(path.c_str(), 0666) == 0; }, EEXIST},
        {"a second name of a file", [&] { return textAt(other) && ::link(other.c_str(), path.c_str()) == 0; }, EEXIST},
        {"a link to a file", [&] { return textAt(other) && ::symlink(other.c_str(), path.c_str()) == 0; }, EEXIST},
        {"a link to nothing", [&] { return ::symlink(other.c_str(), path.c_str()) == 0; }, EEXIST},
        {"a folder", [&] { return ::mkdir(path.c_str(), 0700) == 0; }, EEXIST},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(row.make());
        // lstat looks at the name itself; stat would follow the links and fail on the one that
        // leads to nothing.
        struct stat before {};
        ASSERT_EQ(::lstat(path.c_str(), &before), 0);
        {
            ExclusiveFile file(path);
            EXPECT_EQ(file.error(), row.error);
            if (row.error == 0) {
                EXPECT_EQ(textIn(path), "");
            }
        }
        struct stat after {};
        if (row.error == 0) {
            EXPECT_NE(::lstat(path.c_str(), &after), 0);
        } else {
            ASSERT_EQ(::lstat(path.c_str(), &after), 0) << "left in place";
            // The same inode shows that the obstacle was not removed and made anew.
            EXPECT_EQ(after.st_ino, before.st_ino);
            if (std::filesystem::is_regular_file(other)) {
                EXPECT_EQ(textIn(other), "kept");
            }
        }
        // The rows share one folder, so both names must be free again before the next one.
        std::filesystem::remove_all(path);
        std::filesystem::remove_all(other);
    }
}

TEST_F(ExclusiveFileTest, RemovesOnlyTheFileItMade) {
    ExclusiveFile file(path);
    ASSERT_EQ(file.error(), 0);
    std::ofstream(other) << "put in its place";
    // The rename leaves path in place but leading to another file, so a removal by name alone
    // would delete the wrong one.
    ASSERT_EQ(::rename(other.c_str(), path.c_str()), 0);
    file.remove();
    EXPECT_EQ(textIn(path), "put in its place");
}

}  // namespace
}  // namespace platform
