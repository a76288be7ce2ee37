// Reading one text from a FIFO: where it ends, how much is taken, and that
// neither a missing, wrong or silent peer can hold the reader.
#include "platform/ipc/FifoText.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class FifoTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "fifo-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        fifo = (folder / "pipe").string();
    }
    void TearDown() override {
        release = true;
        if (writer.joinable()) writer.join();
        fs::remove_all(folder);
    }
    // A peer that connects as soon as a reader is there, sends `bytes` and
    // then holds the FIFO open for `hold` or until released (the end of data
    // comes after it).
    void serve(std::string bytes, std::chrono::milliseconds hold = 0ms) {
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        writer = std::thread([this, bytes, hold] {
            const auto deadline = std::chrono::steady_clock::now() + 5s;
            int fd = -1;
            while (fd < 0 && std::chrono::steady_clock::now() < deadline) {
                fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd < 0) std::this_thread::sleep_for(1ms);
            }
            if (fd < 0) return;
            if (!bytes.empty()) (void)!::write(fd, bytes.data(), bytes.size());
            const auto until = std::chrono::steady_clock::now() + hold;
            while (!release && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
            peerClosed = true;
            ::close(fd);
        });
    }

    fs::path folder;
    std::string fifo;
    std::thread writer;
    std::atomic<bool> release{false};
    std::atomic<bool> peerClosed{false};
};

TEST_F(FifoTextTest, TextEndsAtNulAtTheEndOfDataOrAtTheLimit) {
    struct FifoCase {
        std::string sent;
        std::string expected;
    };
    const FifoCase cases[] = {
        {std::string("secret\0after", 12), "secret"},
        {"secret", "secret"},
        {std::string(70, 'p'), std::string(63, 'p')},
        {std::string("\0secret", 7), ""},
    };
    for (const FifoCase& row : cases) {
        serve(row.sent);
        EXPECT_EQ(std::string(readFifoText(fifo, 63, 5s).reveal()), row.expected) << row.sent.size();
        writer.join();
        ::unlink(fifo.c_str());
    }
}

TEST_F(FifoTextTest, SilentPeerDoesNotHoldTheReader) {
    serve("", 10s);
    EXPECT_TRUE(readFifoText(fifo, 63, 100ms).empty());
    EXPECT_FALSE(peerClosed) << "the reader waited for the silent peer to go";
}

TEST_F(FifoTextTest, OnlyAFifoIsRead) {
    const fs::path regular = folder / "file";
    std::ofstream(regular) << "not a pipe";
    serve("through a link");
    const fs::path link = folder / "link";
    fs::create_symlink(fifo, link);
    EXPECT_TRUE(readFifoText((folder / "missing").string(), 63, 100ms).empty());
    EXPECT_TRUE(readFifoText(regular.string(), 63, 100ms).empty());
    EXPECT_TRUE(readFifoText(link.string(), 63, 100ms).empty());
    // The peer is still waiting for a reader: let it have one.
    EXPECT_EQ(std::string(readFifoText(fifo, 63, 5s).reveal()), "through a link");
}

}  // namespace
}  // namespace platform
