// The Wayland display check: the compositor's answer to the first round trip
// read in pieces of any size, and the round trip against scripted
// compositors on a local socket (one that answers, one that says an error,
// one that hangs up, one that stays mute, one that never accepts, one whose
// queue is full).
#include "redirection/WaylandDisplay.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// Wayland messages are 32-bit words in the host's byte order, so the values are copied as they lie
// in memory. Appending by length keeps the zero bytes inside them.
std::string words(std::initializer_list<std::uint32_t> values)
{
    std::string bytes;
    for (const std::uint32_t value : values) bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
    return bytes;
}

// The callback's done, wl_display's delete_id of it, and an error event.
const std::string kDone = words({2, 12u << 16, 7});
// A message head is the object id, then a word with the size in bytes in its upper half and the
// opcode in its lower half. Here that is object 1, size 12, opcode 1, followed by the one
// argument, 2.
const std::string kDeleteId = words({1, (12u << 16) | 1, 2});

// Builds an error event: an 8-byte head, the object at fault, the code and the text length make 20
// bytes, and the padded text follows.
std::string errorEvent(std::uint32_t code, const std::string& text)
{
    std::string padded = text + '\0';
    // Strings are padded to whole words. "no memory" has 9 characters, 10 with its terminating
    // zero, and is padded to 12, so the event's size is 32. The length word says 10: it counts the
    // zero but not the padding.
    padded.resize((padded.size() + 3) / 4 * 4, '\0');
    const auto size = static_cast<std::uint32_t>(20 + padded.size());
    return words({1, size << 16, 2, code, static_cast<std::uint32_t>(text.size() + 1)}) + padded;
}

TEST(WaylandDisplayTest, TheAnswerIsReadAlikeInPiecesOfAnySize)
{
    using State = WaylandSyncReader::State;
    const std::string broken = "the compositor's answer is no Wayland answer";
    struct Row {
        const char* name;
        std::string bytes;
        State state;
        std::string reason;
    };
    // The broken rows each break one size rule: 4 is less than the 8-byte head, 8192 is over the
    // limit, 16 is one word more than a done event has, and a text of 99 bytes cannot fit in an
    // event of 20. Half a message is no error, only a reason to wait for more.
    const Row rows[] = {
        {"done", kDone, State::Done, ""},
        {"another object's event, then done", words({9, (16u << 16) | 3, 1, 2}) + kDone + kDeleteId, State::Done,
         ""},
        {"an error", errorEvent(1, "invalid object 2\n") + kDone, State::Refused,
         "the compositor answered with error 1: invalid object 2"},
        {"half a message", kDone.substr(0, 10), State::Waiting, ""},
        {"a message shorter than its head", words({2, 4u << 16}), State::Broken, broken},
        {"a message longer than the protocol allows", words({2, 8192u << 16}), State::Broken, broken},
        {"done with a word too many", words({2, 16u << 16, 7, 7}), State::Broken, broken},
        {"an error whose text overruns it", words({1, 20u << 16, 2, 1, 99}), State::Broken, broken},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WaylandSyncReader whole;
        EXPECT_EQ(whole.feed(row.bytes), row.state);
        EXPECT_EQ(whole.reason(), row.reason);
        // A second reader gets the same bytes one at a time. It is also fed what follows a
        // finished answer, such as the done after the error, and its state and reason must not
        // change because of that.
        WaylandSyncReader bytewise;
        for (const char byte : row.bytes) bytewise.feed(std::string_view(&byte, 1));
        EXPECT_EQ(bytewise.state(), row.state);
        EXPECT_EQ(bytewise.reason(), row.reason);
    }
}

// A compositor played on a local socket in a folder of its own.
class ScriptedCompositor {
public:
    // Answer, Close and Mute accept one connection on a thread. NeverAccept and FullQueue start no
    // thread, so a client gets no further than the listening queue.
    enum class Mode { Answer, Close, Mute, NeverAccept, FullQueue };

    ScriptedCompositor(Mode mode, std::string answer) : mode_(mode), answer_(std::move(answer))
    {
        // The process id keeps parallel test runs apart, and the counter keeps apart the
        // compositors made within one run.
        static int made = 0;
        folder_ = fs::path(::testing::TempDir()) /
                  ("wayland-" + std::to_string(::getpid()) + "-" + std::to_string(++made));
        fs::create_directories(folder_);
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, path().c_str());
        // Listening begins before the constructor returns, so a client can connect even if the
        // thread has not reached accept4 yet. The backlog of 0 keeps the queue as short as
        // possible, which lets fillQueue fill it quickly.
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 0) != 0) {
            return;
        }
        if (mode_ == Mode::FullQueue) fillQueue(address);
        if (mode_ != Mode::NeverAccept && mode_ != Mode::FullQueue) thread_ = std::thread([this] { serve(); });
    }
    ~ScriptedCompositor()
    {
        ::shutdown(listener_, SHUT_RDWR);
        // The shutdown above wakes a serve() still blocked in accept4, without which this join
        // could hang. The join must come before held_ is read, because the thread adds its
        // connection there.
        if (thread_.joinable()) thread_.join();
        for (const int fd : held_) ::close(fd);
        ::close(listener_);
        fs::remove_all(folder_);
    }
    ScriptedCompositor(const ScriptedCompositor&) = delete;
    ScriptedCompositor& operator=(const ScriptedCompositor&) = delete;

    std::string path() const { return (folder_ / "wayland-test").string(); }

private:
    // Connections nobody accepts, until the next one would find no room.
    void fillQueue(const sockaddr_un& address)
    {
        // The sockets are non-blocking, so a connect to a full queue fails at once instead of
        // hanging the test. Each one is stored before it connects, so the one that fails is closed
        // by the destructor as well.
        for (int tries = 0; tries < 64; ++tries) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            held_.push_back(fd);
            if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return;
        }
    }
    void serve()
    {
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) return;
        // Kept open until the destructor runs: if it were closed here, a mute compositor would
        // look like one that hung up.
        held_.push_back(connection);
        if (mode_ == Mode::Close) {
            ::shutdown(connection, SHUT_RDWR);
            return;
        }
        char request[12];
        // The client's first request is 12 bytes, an 8-byte head and one new id. MSG_WAITALL
        // gathers them even if they arrive in parts, and the answer goes out only after all of
        // them.
        if (mode_ == Mode::Mute || ::recv(connection, request, sizeof request, MSG_WAITALL) != 12) return;
        // MSG_NOSIGNAL turns a client that has already left into a failed send rather than a
        // SIGPIPE that would end the test program.
        [[maybe_unused]] const ssize_t sent = ::send(connection, answer_.data(), answer_.size(), MSG_NOSIGNAL);
    }

    Mode mode_;
    std::string answer_;
    fs::path folder_;
    int listener_ = -1;
    std::vector<int> held_;
    std::thread thread_;
};

TEST(WaylandDisplayTest, OnlyACompositorThatCompletesTheRoundTripPasses)
{
    using Mode = ScriptedCompositor::Mode;
    struct Row {
        const char* name;
        Mode mode;
        std::string answer;
        // The end of the reason after "could not connect to the Wayland
        // display P (P); "; "late" for the late reason; empty: it passes.
        std::string expected;
    };
    // Twelve 0xff bytes read the same in either byte order and give a size field of 65535, over
    // the protocol's limit. The last three rows stall at different steps, waiting for the answer,
    // for the accept and for room in the queue, yet must give the same late reason.
    const Row rows[] = {
        {"answers the round trip", Mode::Answer, kDone + kDeleteId, ""},
        {"answers in its own byte order's garbage", Mode::Answer, std::string(12, '\xff'),
         "the compositor's answer is no Wayland answer"},
        {"answers with an error", Mode::Answer, errorEvent(3, "no memory"),
         "the compositor answered with error 3: no memory"},
        {"accepts, then closes", Mode::Close, "", "the compositor closed the connection"},
        {"accepts and stays mute", Mode::Mute, "", "late"},
        {"never accepts", Mode::NeverAccept, "", "late"},
        {"its queue is full", Mode::FullQueue, "", "late"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Made anew for each row and destroyed at the end of it, so no queued connection or socket
        // file carries over.
        const ScriptedCompositor compositor(row.mode, row.answer);
        const std::string path = compositor.path();
        // The one-second limit is what ends the late rows, so each of them takes about that long.
        const std::string refusal = waylandDisplayRefusal(path, std::chrono::seconds(1));
        if (row.expected == "late") {
            EXPECT_EQ(refusal, "the display server did not answer within 1 seconds (WAYLAND_DISPLAY " + path + ")");
        } else if (row.expected.empty()) {
            EXPECT_EQ(refusal, "");
        } else {
            EXPECT_EQ(refusal, "could not connect to the Wayland display " + path + " (" + path + "); " + row.expected);
        }
    }
}

}  // namespace
}  // namespace vantrel
