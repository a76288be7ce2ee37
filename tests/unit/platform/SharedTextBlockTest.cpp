// The hand-over block: its size and text rule, its owner-only mode, its
// unique name, and that nothing of it is left once its writer is done.
#include "platform/ipc/SharedTextBlock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

std::string readBlockText(const std::string& name) {
    std::optional<Secret> text = readSharedTextBlock(name);
    return text.has_value() ? std::string(text->reveal()) : std::string("(unreadable)");
}

TEST(SharedTextBlockTest, TextIsCutTo255BytesAndEndedByNul) {
    struct BlockTextCase {
        std::string earlier;
        std::string text;
        std::string expected;
    };
    const std::string longText(300, 'L');
    const BlockTextCase cases[] = {
        {"", longText, longText.substr(0, 255)},
        {"", std::string(255, 'e'), std::string(255, 'e')},
        {"", "", ""},
        // A short text over a longer one: the NUL ends it, nothing of the old shows.
        {longText, "short", "short"},
    };
    for (const BlockTextCase& row : cases) {
        SharedTextBlock block;
        ASSERT_TRUE(block.isOpen()) << block.errorCode();
        if (!row.earlier.empty()) block.write(row.earlier);
        block.write(row.text);
        EXPECT_EQ(readBlockText(block.name()), row.expected) << row.text.size();
    }
}

TEST(SharedTextBlockTest, BlockIsOwnerOnlyOfItsSizeWhateverTheUmask) {
    const mode_t saved = ::umask(0);
    SharedTextBlock block;
    ::umask(saved);
    ASSERT_TRUE(block.isOpen());
    const int fd = ::shm_open(block.name().c_str(), O_RDONLY, 0);
    ASSERT_GE(fd, 0);
    struct stat facts = {};
    ASSERT_EQ(::fstat(fd, &facts), 0);
    ::close(fd);
    EXPECT_EQ(facts.st_mode & 07777, 0600u);
    EXPECT_EQ(facts.st_size, 256);
    EXPECT_EQ(facts.st_uid, ::getuid());
}

TEST(SharedTextBlockTest, NamesAreUniqueAndGoneWithTheirBlockWhichIsWipedFirst) {
    std::string first;
    void* view = MAP_FAILED;
    {
        SharedTextBlock one;
        SharedTextBlock two;
        ASSERT_TRUE(one.isOpen() && two.isOpen());
        EXPECT_NE(one.name(), two.name());
        one.write("secret password");
        first = one.name();
        // A reader that still holds its view when the writer is done.
        const int fd = ::shm_open(first.c_str(), O_RDONLY, 0);
        ASSERT_GE(fd, 0);
        view = ::mmap(nullptr, SharedTextBlock::kSize, PROT_READ, MAP_SHARED, fd, 0);
        ::close(fd);
        ASSERT_NE(view, MAP_FAILED);
        EXPECT_STREQ(static_cast<const char*>(view), "secret password");
    }
    EXPECT_FALSE(readSharedTextBlock(first).has_value());
    EXPECT_LT(::shm_open(first.c_str(), O_RDONLY, 0), 0);
    const char zeros[SharedTextBlock::kSize] = {};
    EXPECT_EQ(std::memcmp(view, zeros, sizeof zeros), 0) << "the text stayed in the memory";
    ::munmap(view, SharedTextBlock::kSize);
}

TEST(SharedTextBlockTest, ReaderTakesOnlyBlockNames) {
    for (const char* name : {"", "/", "relative", "/a/b", "/../etc/passwd", "/no-such-block-here"}) {
        EXPECT_FALSE(readSharedTextBlock(name).has_value()) << name;
    }
}

}  // namespace
}  // namespace platform
