/*
 * Checks how X and Wayland display names are judged, by connecting to listening sockets that the
 * tests open themselves. The functions under test return a refusal text, empty when a server can
 * be reached, and expectRefusal compares it with what a row expects. The sockets have to stay open
 * until the last check of their test. Folder names carry the process number, so runs side by side
 * do not meet. The last test fills a server's queue and passes a short wait, so that a hanging
 * server is refused quickly.
 */
#include "platform/DisplayServer.h"

#include "tests/unit/support/ListeningSocket.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using vantrel::testing::ListeningSocket;

// Whether a refusal holds `expected` ("" for no refusal at all).
void expectRefusal(const std::string& refusal, const std::string& expected)
{
    // Needs its own branch: searching for an empty text succeeds in any string, so an unwanted
    // refusal would pass unnoticed.
    if (expected.empty()) {
        EXPECT_EQ(refusal, "");
    } else {
        EXPECT_NE(refusal.find(expected), std::string::npos) << refusal;
    }
}

TEST(DisplayServerTest, AnXDisplayIsJudgedByConnectingToItsServer)
{
    // A display number of this process alone: its abstract socket, as an X
    // server on this machine would have it.
    const int number = 20000 + ::getpid() % 30000;
    // The number lies between 20000 and 49999; process 31234 gets 20000 + 1234 = 21234.
    const ListeningSocket server = ListeningSocket::unixAt("/tmp/.X11-unix/X" + std::to_string(number), true);
    const ListeningSocket tcp = ListeningSocket::loopbackTcp();
    ASSERT_TRUE(server.listening() && tcp.listening());
    const fs::path folder = fs::path(::testing::TempDir()) / ("display-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const ListeningSocket file = ListeningSocket::unixAt((folder / "X0").string());
    ASSERT_TRUE(file.listening());
    const std::string served = std::to_string(number);
    // X over TCP uses port 6000 plus the display number, so a server on port 45001 is display
    // 39001.
    const std::string tcpNumber = std::to_string(tcp.port() - 6000);
    struct Case {
        std::string display;
        std::string refusal;
    };
    // An optional screen such as .0 is accepted but must be a number. A path names the socket
    // directly, with or without :0 behind it. Names under .invalid are reserved and do not
    // resolve, which makes the last row independent of the network.
    const Case cases[] = {
        {":" + served, ""},
        {":" + served + ".0", ""},
        {"unix:" + served, ""},
        {"unix/:" + served, ""},
        {"127.0.0.1:" + tcpNumber, ""},
        {"tcp/127.0.0.1:" + tcpNumber + ".0", ""},
        {(folder / "X0").string(), ""},
        {(folder / "X0").string() + ":0", ""},
        // Nothing listens: the stale address of a multiplexer's session.
        {":" + std::to_string(number + 1),
         "no X server listens at /tmp/.X11-unix/X" + std::to_string(number + 1) + " (No such file or directory)"},
        {"unix:" + std::to_string(number + 1), "no X server listens at /tmp/.X11-unix/X"},
        {(folder / "X1").string(), "no X server listens at " + (folder / "X1").string()},
        {"not-a-display", "it is no display name"},
        {":x", "it is no display name"},
        {":0.x", "it is no display name"},
        {"host::0", "it is no display name"},
        {"", "it is no display name"},
        {"decnet/host:0", "its protocol decnet is not one an X library speaks"},
        {"no-such-host.invalid:0", "its host no-such-host.invalid cannot be found"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.display);
        expectRefusal(platform::xDisplayRefusal(row.display), row.refusal);
    }
    fs::remove_all(folder);
}

TEST(DisplayServerTest, AWaylandDisplayIsJudgedByConnectingToItsCompositor)
{
    const fs::path runtime = fs::path(::testing::TempDir()) / ("wayland-" + std::to_string(::getpid()));
    fs::create_directories(runtime);
    const ListeningSocket compositor = ListeningSocket::unixAt((runtime / "wayland-1").string());
    ASSERT_TRUE(compositor.listening());
    struct Case {
        std::string display;
        std::string runtime;
        std::string refusal;
    };
    // A bare name is looked up in the runtime folder, so it needs one; a full path does without.
    const Case cases[] = {
        {"wayland-1", runtime.string(), ""},
        {(runtime / "wayland-1").string(), "", ""},
        {"wayland-9", runtime.string(),
         "no Wayland compositor listens at " + (runtime / "wayland-9").string() + " (No such file or directory)"},
        {"wayland-1", "", "XDG_RUNTIME_DIR, the folder of its socket, is not set"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.display + " in " + row.runtime);
        expectRefusal(platform::waylandDisplayRefusal(row.display, row.runtime), row.refusal);
    }
    fs::remove_all(runtime);
}

// A server that hangs takes no connection: once its queue is full, a
// connection waits for a place that never comes, as the viewer's would.
TEST(DisplayServerTest, AServerWhoseQueueIsFullIsNone)
{
    const fs::path folder = fs::path(::testing::TempDir()) / ("full-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path path = folder / "X0";
    const ListeningSocket server = ListeningSocket::unixAt(path.string());
    ASSERT_TRUE(server.listening());
    sockaddr_un address{};
    // The structure starts out zeroed, and that supplies the NUL which the copy below leaves out.
    // The path has to be shorter than sun_path.
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.string().size());
    // The server is accepted while its queue has room, which ties the later refusals to the full
    // queue.
    expectRefusal(platform::waylandDisplayRefusal("X0", folder.string()), "");
    std::vector<int> queued;
    // Non-blocking sockets make connect() fail at once when the queue is full, and that failure
    // ends the loop; 64 is just an upper limit.
    for (int count = 0; count < 64; ++count) {
        const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        ASSERT_GE(client, 0);
        // Stored before connecting, so the socket whose connection fails is closed at the end too.
        queued.push_back(client);
        if (::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) break;
    }
    // Bounds the wait for a place in the queue. The expected words are the system's text for
    // EAGAIN.
    const auto within = std::chrono::milliseconds(200);
    expectRefusal(platform::xDisplayRefusal(path.string(), within), "Resource temporarily unavailable");
    expectRefusal(platform::waylandDisplayRefusal("X0", folder.string(), within), "Resource temporarily unavailable");
    for (const int client : queued) ::close(client);
    fs::remove_all(folder);
}

}  // namespace
